# The volume store. The denoiser is headless; the store needs GL.
add_library(steps_denoise STATIC ${CMAKE_CURRENT_LIST_DIR}/wavelet_denoise.cpp)
target_include_directories(steps_denoise PUBLIC ${VOLMESH_INC})
# No trap handlers are used: lets the compiler turn the per-sample selects into vector code.
target_compile_options(steps_denoise PRIVATE -fno-trapping-math)

if(NOT VOLMESH_HEADLESS_ONLY)
  # Further ImageStorage members (image_storage_*.cpp) join the library.
  file(GLOB VOLMESH_IMAGE_STORAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/image_storage*.cpp)
  add_library(steps_volume STATIC
    ${VOLMESH_IMAGE_STORAGE_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/volume_gpu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/volume_shaders.cpp
  )
  target_include_directories(steps_volume PUBLIC ${VOLMESH_INC})
  target_link_libraries(steps_volume PUBLIC gpu nv_math steps_denoise steps_dicom steps_framework valuetree)
  # The march from the volume uses the marching-cubes step.
  if(TARGET steps_march)
    target_link_libraries(steps_volume PUBLIC steps_march)
  endif()
endif()
