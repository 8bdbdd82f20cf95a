# Matrix and vector helpers (headless).
add_library(nv_math STATIC ${CMAKE_CURRENT_LIST_DIR}/matrix_inverse.cpp)
target_include_directories(nv_math PUBLIC ${VOLMESH_INC})
