// Edge-preserving wavelet denoiser of one slice (a trous, [1 2 1]/4 kernel).
#pragma once

// buffers[0] holds the image (width x height floats) on entry and the result on
// exit; buffers[1] and buffers[2] are work buffers of the same size. Details
// within factor x the estimated noise are scaled by attenuation; larger ones
// are moved toward zero by that amount. Borders are mirrored, also when a
// level's hole step exceeds the image.
void waveletDenoise(float** buffers, unsigned width, unsigned height, float factor, double attenuation,
                    unsigned levels);
