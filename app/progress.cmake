# Progress message box: its state (headless) and its GL drawing.
add_library(app_mess_box STATIC mess_box.cpp window_size.cpp)
target_include_directories(app_mess_box PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${VOLMESH_INC})
list(APPEND VOLMESH_APP_LIBS app_mess_box)

if(NOT VOLMESH_HEADLESS_ONLY)
  add_library(app_mess_draw STATIC mess_draw.cpp)
  target_link_libraries(app_mess_draw PUBLIC app_mess_box OpenGL::GL GLUT::GLUT)
  list(APPEND VOLMESH_APP_LIBS app_mess_draw)
endif()
