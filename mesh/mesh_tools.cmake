# Headless mesh tools: welding, normals, splitting, boxes, preparation.
add_library(mesh_tools STATIC
  ${CMAKE_CURRENT_LIST_DIR}/vertex_weld.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertex_normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/triangle_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_split.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_prepare.cpp)
target_include_directories(mesh_tools PUBLIC ${VOLMESH_INC})
target_link_libraries(mesh_tools PUBLIC valuetree steps_framework PRIVATE mesh_files)
target_include_directories(mesh_tools PRIVATE ${CMAKE_CURRENT_LIST_DIR})
