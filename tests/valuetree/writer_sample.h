// The bytes the writer tests write: small pieces and one piece larger than
// any buffer.
#pragma once

#include <string>
#include <vector>

#include "whole_file_writer.h"

inline std::vector<std::string> samplePieces()
{
    std::vector<std::string> pieces;
    for (int i = 0; i < 5000; ++i) pieces.push_back("line " + std::to_string(i) + "\n");
    pieces.push_back(std::string(300000, 'b'));
    return pieces;
}

inline std::string sampleBytes()
{
    std::string all;
    for (const std::string& piece : samplePieces()) all += piece;
    return all;
}

// Writes the sample piece by piece; returns what it wrote.
inline std::string writeSample(WholeFileWriter& file)
{
    for (const std::string& piece : samplePieces()) file.write(piece.data(), piece.size());
    return sampleBytes();
}
