// Writes A8R8G8B8 texels as an uncompressed PNG, so a person can look at what a graphics
// test drew.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WritePng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
