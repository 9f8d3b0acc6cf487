// A profile (INI) file as the settings expect it: sections in brackets, one
// "key=value" line per key, code page 1251 on disk. Sections and keys are
// found regardless of letter case; lines the program does not touch (comments,
// unknown sections and keys) and the order of keys are kept. Reads and writes
// work on the lines held in memory; UpdateFile writes them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A settings file is a few KB. One larger than this, or of more lines than
// this, is none this program wrote: it reads as empty and is not rewritten.
constexpr size_t IniSizeLimit = size_t(64) << 20;
constexpr size_t IniLineLimit = size_t(4) << 20;

class TIniFile {
public:
    // Loads the file when it exists; a missing one, or anything that is no
    // regular file that may be read, gives an empty one.
    explicit TIniFile(std::string fileName);
    // The lines point into the object's own buffers.
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    // Names and values in UTF-8.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A missing key or a value that is not a whole 32-bit number gives def.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Replaces the value of an existing key in place; a new key goes after the
    // last key of its section, a new section at the end of the file.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Writes the file whole or not at all (WriteWholeFile). False on any
    // failure, and for a file too large to be loaded, which stays as it is.
    bool UpdateFile();
    // The file is there but beyond IniSizeLimit or IniLineLimit.
    bool TooLarge() const { return tooLarge_; }

private:
    enum class Kind : uint8_t { Other, Section, Key };
    // A line as read or written, with what it is found by, worked out once.
    struct Line {
        const char* text;   // cp1251, no line end; in data_ or in added_
        uint32_t size;
        uint32_t nameAt, nameSize;   // the section's or the key's name in the text
        Kind kind;
        std::string_view Text() const { return {text, size}; }
        std::string_view Name() const { return {text + nameAt, nameSize}; }
    };
    static Line MakeLine(std::string_view text);
    Line AddedLine(std::string text);
    // Index into sections_ of the first section of that name, or -1.
    int FindSection(const std::string& foldedSection) const;
    size_t SectionEnd(int section) const;
    // Index of the key's line inside the section, or -1.
    int FindKey(int section, const std::string& foldedKey) const;

    std::string fileName_;
    std::string data_;                 // the file as loaded
    std::deque<std::string> added_;    // lines written since (a deque keeps them in place)
    std::deque<Line> lines_;           // a key goes in without moving the lines far from it
    struct Section {
        size_t header;      // index of its header line
        size_t filledEnd;   // one past its last non-blank line (or its header)
    };
    std::vector<Section> sections_;   // in the file's order
    bool tooLarge_ = false;
};

// Whether a value written under a key reads back as the same text: every
// character is in code page 1251 and the reader changes nothing (no blanks
// at either end, no enclosing quotes, no line break or zero byte).
bool IniValueReadsBack(const std::string& value);

// Letter case folded for code page 1251 text (Latin and Cyrillic letters).
std::string FoldCaseCp1251(const std::string& cp1251);
