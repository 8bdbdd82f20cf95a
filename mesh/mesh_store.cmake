# The mesh store with its lighting program (needs GL).
if(NOT VOLMESH_HEADLESS_ONLY)
  add_library(mesh_store STATIC
    ${CMAKE_CURRENT_LIST_DIR}/mesh_storage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh_light_program.cpp)
  target_include_directories(mesh_store PUBLIC ${VOLMESH_INC})
  target_link_libraries(mesh_store PUBLIC gpu mesh_tools valuetree)
endif()
