/*
 * Reads form sources into statements and fields, without judging what a kind or a field means.
 * loadFormSource takes the id from the file name, has splitWords cut each physical line into words
 * and gathers the statements in a local list. Only after the last line does it separate the form
 * line from the controls and check that the control ids differ. listFormSources finds the sources
 * of a folder and holds their names to the same id rule. The first problem met ends the work, with
 * false and a message.
 */
#include "resources/compiler/FormSource.h"

#include "resources/compiler/TextLines.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <set>

namespace {

// The carriage return counts as blank because getline leaves it on lines that end in CR LF;
// otherwise it would stick to the last word of the line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// One physical line split into words; quoted words keep their blanks. False, with error, for an
// unterminated quote or an unknown escape.
bool splitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        // A # starts a comment only where a word would begin; inside a word, as in a#b, it is an
        // ordinary character.
        if (i >= text.size() || text[i] == '#') break;
        std::string word;
        while (i < text.size() && !isBlank(text[i])) {
            // A quote may open in the middle of a word, which is how text="a b" becomes the single
            // word text=a b. The loop goes on after the closing quote, so characters touching it
            // join the same word.
            if (text[i] != '"') {
                word += text[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                // A backslash at the very end of the line leaves closed false, so it is reported
                // as an unclosed quote.
                if (i >= text.size()) break;
                const char escaped = text[i++];
                if (escaped == 'n')
                    word += '\n';
                else if (escaped == '"' || escaped == '\\')
                    word += escaped;
                else {
                    error = std::string("unknown escape \\") + escaped;
                    return false;
                }
            }
            if (!closed) {
                error = "a quote is not closed";
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

} // namespace

int32_t formIdOfFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dash = name.find_first_of("-.");
    long long id = 0;
    if (dash == std::string::npos || !parseNumber(name.substr(0, dash), 1, 65535, id)) return 0;
    return static_cast<int32_t>(id);
}

bool loadFormSource(const std::string& path, FormSource& source, std::string& error) {
    source = FormSource{};
    source.path = path;
    source.id = formIdOfFileName(path);
    if (source.id == 0) {
        error = path + ": the file name must start with the form's id (\"31-progress.form\")";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<FormStatement> statements;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> words;
        std::string problem;
        if (!splitWords(raw, words, problem)) {
            error = lineError(path, number, problem);
            return false;
        }
        if (words.empty()) continue;
        // front() is valid here: an empty line yields no words and was skipped above.
        const bool continues = isBlank(raw.front());
        size_t first = 0;
        if (!continues) {
            FormStatement statement;
            statement.line = number;
            statement.kind = words[0];
            first = 1;
            if (statement.kind != "form") {
                long long id = 0;
                if (words.size() < 2 || !parseNumber(words[1], 0, 2147483647, id)) {
                    error = lineError(path, number, "expected \"<kind> <id> field=value ...\"");
                    return false;
                }
                statement.id = static_cast<int32_t>(id);
                first = 2;
            }
            statements.push_back(std::move(statement));
        } else if (statements.empty()) {
            error = lineError(path, number, "an indented line continues a statement, but none came before");
            return false;
        }
        // New and continued statements both get their fields here, so the check for a repeated
        // name spans all lines of a statement. The reference stays valid because the loop adds
        // nothing to statements.
        FormStatement& statement = statements.back();
        for (size_t i = first; i < words.size(); ++i) {
            // The first equals sign splits the word, so a value may hold more of them: text=a=b
            // gives the name text and the value a=b. An empty value passes, an empty name does
            // not.
            const size_t equals = words[i].find('=');
            if (equals == std::string::npos || equals == 0) {
                error = lineError(path, number, "\"" + words[i] + "\" is not a field \"name=value\"");
                return false;
            }
            FormField field{words[i].substr(0, equals), words[i].substr(equals + 1), number};
            for (const FormField& other : statement.fields)
                if (other.name == field.name) {
                    error = lineError(path, number, "the field " + field.name + " is given twice");
                    return false;
                }
            statement.fields.push_back(std::move(field));
        }
    }
    if (statements.empty() || statements.front().kind != "form") {
        error = lineError(path, statements.empty() ? 1 : statements.front().line,
                          "a form source starts with its form line");
        return false;
    }
    source.form = std::move(statements.front());
    // The form line's own id stays 0 and is not entered here, so a control may use 0.
    std::set<int32_t> ids;
    for (size_t i = 1; i < statements.size(); ++i) {
        if (statements[i].kind == "form") {
            error = lineError(path, statements[i].line, "a second form line");
            return false;
        }
        if (!ids.insert(statements[i].id).second) {
            error = lineError(path, statements[i].line,
                              "the control id " + std::to_string(statements[i].id) + " is given twice");
            return false;
        }
        source.controls.push_back(std::move(statements[i]));
    }
    return true;
}

bool listFormSources(const std::string& folder, std::vector<std::string>& paths, std::string& error) {
    paths.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = folder + ": cannot be read";
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length must exceed 5, which leaves out a file called just .form.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".form") == 0)
            paths.push_back(folder + "/" + name);
    }
    // Closed before the checks, so that their early returns leave no directory open.
    closedir(dir);
    // readdir promises no order. This one is by text, not by number: 100-a.form comes before
    // 31-b.form.
    std::sort(paths.begin(), paths.end());
    std::set<int32_t> ids;
    for (const std::string& path : paths) {
        const int32_t id = formIdOfFileName(path);
        if (id == 0) {
            error = path + ": the file name must start with the form's id (\"31-progress.form\")";
            return false;
        }
        if (!ids.insert(id).second) {
            error = path + ": another form source has the id " + std::to_string(id);
            return false;
        }
    }
    return true;
}
