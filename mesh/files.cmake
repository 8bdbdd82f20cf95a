# Mesh files: DirectX text and OBJ writers, DirectX text reader, 3DS import.
find_path(LIB3DS_INCLUDE_DIR lib3ds/file.h)
find_library(LIB3DS_LIBRARY 3ds)
if(NOT TARGET lib3ds::lib3ds)
  add_library(lib3ds::lib3ds UNKNOWN IMPORTED)
  set_target_properties(lib3ds::lib3ds PROPERTIES
    IMPORTED_LOCATION ${LIB3DS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIB3DS_INCLUDE_DIR})
endif()

add_library(mesh_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_x.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_obj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_lexer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_tokenizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clean_3ds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loader_3ds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertex_bounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_mesh_file.cpp
)
target_include_directories(mesh_files PUBLIC ${VOLMESH_INC} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mesh_files PUBLIC valuetree PRIVATE lib3ds::lib3ds)
