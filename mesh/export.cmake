# Export of the junk set (headless): compaction, welding, the two writers.
add_library(mesh_export STATIC ${CMAKE_CURRENT_LIST_DIR}/mesh_export.cpp)
target_include_directories(mesh_export PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mesh_export PUBLIC mesh_files mesh_tools steps_framework app_mess_box)
