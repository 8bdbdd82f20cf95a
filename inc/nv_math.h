// Small vector, quaternion and 4 x 4 matrix types of the camera and volume code.
#pragma once

namespace nv {

struct vec3 {
    float x = 0, y = 0, z = 0;
};

struct vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// (x, y, z, w) with w last; the identity rotation is (0, 0, 0, 1).
struct quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// 16 floats in column-major order: element (row r, column c) at index 4c + r.
struct matrix4 {
    float _array[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& operator()(int row, int col) { return _array[4 * col + row]; }
    float operator()(int row, int col) const { return _array[4 * col + row]; }
    const float* get_value() const { return _array; }
    float* get_value() { return _array; }

    // Inverse by Gaussian elimination with scaled partial pivoting; the identity
    // when a row is all zero or a pivot is exactly zero (a singular matrix).
    static matrix4 inverse(const matrix4& m);
};

// m x (x, y, z, w), in single precision.
inline vec4 operator*(const matrix4& m, const vec4& v)
{
    vec4 r;
    r.x = m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z + m(0, 3) * v.w;
    r.y = m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z + m(1, 3) * v.w;
    r.z = m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z + m(2, 3) * v.w;
    r.w = m(3, 0) * v.x + m(3, 1) * v.y + m(3, 2) * v.z + m(3, 3) * v.w;
    return r;
}

}  // namespace nv
