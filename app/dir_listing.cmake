# Directory listing (headless).
add_library(app_dir_listing STATIC dir_listing.cpp)
target_include_directories(app_dir_listing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND VOLMESH_APP_LIBS app_dir_listing)
