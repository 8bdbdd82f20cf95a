# Marching-cubes step (headless).
add_library(steps_march STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cpu_xcreate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/march_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/band_workers.cpp)
target_include_directories(steps_march PUBLIC ${VOLMESH_INC} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(steps_march PUBLIC steps_framework valuetree Threads::Threads)
