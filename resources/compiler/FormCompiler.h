#pragma once
// The form compiler: turns a form source (FormSource.h) into the FRM record the program loads. Every control
// is made through the toolkit's kind registry, given its fields through the kind's own setters, put into a
// Form, and the record is the Form's own write; the compiler then reads the record back with a fresh Form
// and refuses it unless it reads completely and writes the same bytes again. The kinds must be registered
// (registerToolkitKinds, registerProgramKinds). GUI-thread rules of the toolkit: one thread.
//
// Fields (a value is a number, a word or a "quoted text"; colours are palette tokens or 0xAARRGGBB; pictures
// are ids or names of pictures.txt; styles are ids or names of styles.txt):
//   form line     size=WxH  background=none|colour:C|picture:P|stretch:P (default colour:dialog)
//   every control rect=X,Y,W,H (required)  layer=0..7  resize=H,V with each fixed|stretch|move|half
//   text faces    style=S  text="..."  align=left|centre|right  valign=top|centre|bottom
//                 background=none|colour:C|picture:P|stretch:P  margins=N or L,R,T,B
//                 (Label, Switch, TextEdit, ValueEdit; List has them as header.<field> and cell.<field>)
//   Switch        value=N toggles=yes|no frames=none or pressed,hover,disabled (any of them) left-only=yes|no
//                 mode=press|press-release|repeat|any-button|release|link repeat=PERIOD,DELAY
//                 double-click=yes|no link="..."
//   LevelMonitor  picture=P maximum=N peak-frames=N
//   ValueEdit     range=MIN,MAX format="%6.2f" click-edits blank-zero key-steps=yes|no drag-mode=N
//                 sensitivity=F display-mode=N
//   Selector      knob=P track=none|colour:C|picture:P|stretch:P range=MIN,MAX steps=N frame-mode vertical
//                 key-steps disabled-frame free-rotation=yes|no drag-mode=N drag-scale=F track-inset=N
//                 centre-offset=X,Y fine-factor=F default=F reset-mode=N
//   List          icons=P markers=P selection-mode=N column-gap=N row-spacing=N icon-gap=N sortable
//                 grid-lines fill-under-text=yes|no selection-colour highlight-colour band-colour
//                 grid-colour scroll-area-colour scroll-bar-colour=C
//   Tree View     style=S icons=P multi-select=yes|no line-spacing=N icon-gap=N indent=N selection-colour
//                 mark-colour scroll-area-colour scroll-bar-colour=C
//   ShadeArea     colour=C fill=yes|no
// The program's own kinds ("Selvane.*") are written as kind "Generic" with the real kind as second kind.

#include "resources/compiler/FormSource.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Palette;

struct FormNames {
    const Palette* palette = nullptr;
    std::map<std::string, int32_t, std::less<>> pictures; // name to id
    std::map<std::string, int32_t, std::less<>> styles;   // name to id
};

// False, with error set ("file:line: ..."), for an unknown kind or field, a value that does not parse, a
// text the program's 8-bit character set cannot hold, or a record that does not read back whole.
bool compileForm(const FormSource& source, const FormNames& names, std::vector<unsigned char>& record,
                 std::string& error);
