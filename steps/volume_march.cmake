# Mesh making from the volume joins the volume store (included after volume.cmake).
if(TARGET steps_volume)
  target_sources(steps_volume PRIVATE ${CMAKE_CURRENT_LIST_DIR}/march_mesh.cpp)
  target_link_libraries(steps_volume PUBLIC steps_march app_mess_box)
endif()
