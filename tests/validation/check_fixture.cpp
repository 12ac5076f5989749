/*
 * Turns a ".case" text into a CheckFixture. Lines before the first "== name options" line set the
 * expected result, the file name and the day. Each such line opens a section that takes the lines
 * after it. The sections "file", "errors.txt" and "errorskv.txt" are each joined into one text,
 * converted from UTF-8. fixturePaths lists a folder's cases in sorted order, and toCp866 converts
 * cp1251 text back where every byte has a cp866 counterpart.
 */
#include "check_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "codec/cp1251.h"

namespace fixtures {

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read fixture " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string withEscapes(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // An escape needs two hex digits after "\x": for "\x41" at a line's end, i is 0 and the
        // size is 4, so 3 < 4 holds. The i += 3 and the loop's ++i then skip all four characters.
        if (line.compare(i, 2, "\\x") == 0 && i + 3 < line.size()) {
            out += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += line[i];
        }
    }
    return out;
}

std::chrono::sys_days parseDay(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) throw std::runtime_error("bad date " + text);
    return std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)};
}

struct Section {
    std::vector<std::string> options;
    std::vector<std::string> lines;
};

std::string joined(const Section& section, bool escapes) {
    const auto has = [&](const char* o) {
        return std::find(section.options.begin(), section.options.end(), o) != section.options.end();
    };
    // Without either option the ending is CRLF; "lf" wins when both are given.
    const std::string end = has("lf") ? "\n" : has("cr") ? "\r" : "\r\n";
    std::string text;
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        const std::string line = codec::fromUtf8(section.lines[i]);
        text += escapes ? withEscapes(line) : line;
        // "no-final-eol" drops only the ending after the last line; a section with no lines gives
        // the empty text.
        if (i + 1 < section.lines.size() || !has("no-final-eol")) text += end;
    }
    return text;
}

}  // namespace

CheckFixture readFixture(const std::string& path) {
    CheckFixture fixture;
    fixture.name = std::filesystem::path(path).stem().string();
    // The default day, which a "today:" line replaces.
    fixture.today = parseDay("2004-06-15");

    std::istringstream in(readText(path));
    std::map<std::string, Section> sections;
    Section* current = nullptr;
    bool haveResult = false;
    // Once a section has begun, every later line belongs to it until the next "== " line, even one
    // starting with "result:" or "#".
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("== ")) {
            auto words = splitWords(line.substr(3));
            // A repeated section name reuses its Section, replacing the options and appending
            // lines; "== " with no name throws from at(0).
            current = &sections[words.at(0)];
            current->options.assign(words.begin() + 1, words.end());
        } else if (current) {
            current->lines.push_back(line);
        } else if (line.starts_with("result:")) {
            fixture.result = std::stod(line.substr(7));
            haveResult = true;
        } else if (line.starts_with("name:")) {
            fixture.fileName = splitWords(line.substr(5)).at(0);
        } else if (line.starts_with("today:")) {
            fixture.today = parseDay(splitWords(line.substr(6)).at(0));
        } else if (!line.empty() && !line.starts_with("#")) {
            throw std::runtime_error(path + ": unexpected line " + line);
        }
    }
    if (!haveResult || !sections.count("file")) throw std::runtime_error(path + ": needs a result and a file");
    fixture.file = joined(sections["file"], true);
    // An absent report section is created empty by operator[], so its expected text is empty.
    fixture.errors = joined(sections["errors.txt"], false);
    fixture.identities = joined(sections["errorskv.txt"], false);
    return fixture;
}

std::vector<std::string> fixturePaths(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".case") paths.push_back(entry.path().string());
    // Sorting fixes the run order, which directory iteration does not give.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<std::string> toCp866(const std::string& cp1251) {
    std::array<int, 256> reverse;
    reverse.fill(-1);
    // Walking down from 255 means that where several cp866 bytes give the same cp1251 byte, the
    // lowest one is kept.
    for (int b = 255; b >= 0; --b) {
        const std::string one(1, static_cast<char>(b));
        reverse[static_cast<unsigned char>(codec::cp866ToCp1251(one)[0])] = b;
    }
    std::string out;
    for (const char c : cp1251) {
        const int b = reverse[static_cast<unsigned char>(c)];
        // One byte without a cp866 counterpart makes the whole text unconvertible.
        if (b < 0 || codec::cp866ToCp1251(std::string(1, static_cast<char>(b)))[0] != c) return std::nullopt;
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace fixtures
