# The GPU layer: GL check and entry points, programs, context, textures.
if(NOT VOLMESH_HEADLESS_ONLY)
  add_library(gpu STATIC
    ${CMAKE_CURRENT_LIST_DIR}/gl_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gl_entry_points.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_program.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texture_set.cpp
  )
  target_include_directories(gpu PUBLIC ${VOLMESH_INC})
  target_link_libraries(gpu PUBLIC OpenGL::GL OpenGL::GLU OpenGL::GLX GLUT::GLUT valuetree)
endif()
