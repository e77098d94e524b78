#pragma once
// The contact sheet of a resource table: every form drawn as the program shows it, every text style's
// sample line, and every picture with its frames (long frame sets sampled), each picture once on the dark
// panel and once on the light dialog grey, so that contrast shows on both. Captions are set in the table's
// own text styles. Needs the toolkit started and the control kinds registered. GUI thread only.

#include <cstdint>
#include <string>

class FormRenderer;
class Picture;

// False, with error set, when nothing could be drawn. problems counts the forms that did not draw whole.
bool drawContactSheet(FormRenderer& renderer, Picture& sheet, int& problems, std::string& error);
