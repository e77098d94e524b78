#pragma once
// The picture map PM 1, written from the picture table by the toolkit's own picture manager, so that its
// reader takes back exactly what the table says.

#include "resources/compiler/PictureTable.h"

#include <string>
#include <vector>

// One 37-byte entry per row, in id order, after version 3 and the count.
std::vector<unsigned char> pictureMapRecord(const std::vector<PictureSpec>& table);
