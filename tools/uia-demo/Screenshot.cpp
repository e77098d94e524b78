/*
 * Writes the pixels row by row to path + ".part" and renames that file to its final name only
 * after every write and the close have succeeded. A failed run removes the partial file and leaves
 * an existing picture at the path alone.
 */
#include "tools/uia-demo/Screenshot.h"

#include <cstdio>

bool writePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            // PPM wants red, green, blue; the alpha byte is dropped.
            row[x * 3] = static_cast<unsigned char>(p >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // fclose comes first so that it runs after a failed write too.
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}
