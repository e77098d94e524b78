#pragma once
// A form source of resources/forms/: the text one form resource is compiled from. The file's name starts
// with the form's id ("31-progress.form"). Its first statement is the form line, every other one a control:
//
//   form size=520x100 background=colour:dialog
//   Label 1 rect=16,14,488,18 style=dialog text="Preparing operation..."
//
// A statement is a kind (a quoted name when it holds a blank, as "Tree View") and an id, or the word form,
// followed by fields "name=value"; an indented line continues the statement above. A value is a word without
// blanks or a quoted text with \" \\ and \n. "#" starts a comment at the start of a line or after a blank.
// What the fields mean is the form compiler's business (FormFields.h). Loaded once; read only afterwards.

#include <cstdint>
#include <string>
#include <vector>

struct FormField {
    std::string name;
    std::string value; // quotes removed, escapes resolved (UTF-8 as written)
    int line = 0;
};

struct FormStatement {
    std::string kind; // "form" for the form line
    int32_t id = 0;
    std::vector<FormField> fields;
    int line = 0;
};

struct FormSource {
    std::string path;
    int32_t id = 0; // from the file name
    FormStatement form;
    std::vector<FormStatement> controls; // in the order written, which is the drawing order within a layer
};

// False, with error set ("file:line: ..."), for a file name without id, a malformed line, an unterminated
// quote, a field without "=", a field given twice in one statement, a missing or second form line, or a
// control id outside 0 to 2147483647 given twice.
bool loadFormSource(const std::string& path, FormSource& source, std::string& error);

// The form id a source file's name starts with ("31-progress.form" gives 31), or 0.
int32_t formIdOfFileName(const std::string& path);

// The form sources of a folder ("*.form"), sorted by name. False, with error set, when the folder cannot
// be read, a name does not start with an id, or two files give the same id.
bool listFormSources(const std::string& folder, std::vector<std::string>& paths, std::string& error);
