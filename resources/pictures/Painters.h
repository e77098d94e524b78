#pragma once
// The painters of the program's pictures, one per kind of picture; resources/pictures.txt names them in its
// painter column and gives their arguments. Each returns the frames of its picture in the order the control
// that shows it expects them (a switch: normal frames per value, then pressed, hover and disabled frames).

#include "resources/compiler/PaintContext.h"

std::vector<Image> paintStrip(PaintContext& context);
std::vector<Image> paintButton(PaintContext& context);
std::vector<Image> paintCheck(PaintContext& context);
std::vector<Image> paintIconButton(PaintContext& context);
std::vector<Image> paintLogo(PaintContext& context);
std::vector<Image> paintDeckFocus(PaintContext& context);
std::vector<Image> paintLamp(PaintContext& context);
std::vector<Image> paintMeter(PaintContext& context);
std::vector<Image> paintKnob(PaintContext& context);
std::vector<Image> paintSliderTrack(PaintContext& context);
std::vector<Image> paintSliderHandle(PaintContext& context);
std::vector<Image> paintSeekHandle(PaintContext& context);
std::vector<Image> paintNeedle(PaintContext& context);
std::vector<Image> paintIcons(PaintContext& context);
std::vector<Image> paintField(PaintContext& context);
