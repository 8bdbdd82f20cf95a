// A small PNG writer for test screenshots (8-bit RGB, stored deflate blocks).
#pragma once

#include <string>
#include <vector>

// Writes w x h RGB pixels whose rows run bottom-up (as glReadPixels gives
// them) to path, creating its folder; false when the file cannot be written.
bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgbBottomUp);

