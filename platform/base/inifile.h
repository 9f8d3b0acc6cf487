// A profile (INI) file as the settings expect it: sections in brackets, one
// "key=value" line per key, code page 1251 on disk. Sections and keys are
// found regardless of letter case; lines the program does not touch (comments,
// unknown sections and keys) and the order of keys are kept. Reads and writes
// work on the lines held in memory; UpdateFile writes them back.
#pragma once

#include <string>
#include <vector>

class TIniFile {
public:
    // Loads the file when it exists; a missing one, or anything that is no
    // regular file that may be read, gives an empty one.
    explicit TIniFile(std::string fileName);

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
    // failure.
    bool UpdateFile();

private:
    struct Line {
        std::string text;   // cp1251, no line end
    };
    // Index of the section's header line, or -1.
    int FindSection(const std::string& foldedSection) const;
    // Index of the key's line inside the section that starts at `header`, or -1.
    int FindKey(int header, const std::string& foldedKey) const;

    std::string fileName_;
    std::vector<Line> lines_;
};

// Whether a value written under a key reads back as the same text: every
// character is in code page 1251 and the reader changes nothing (no blanks
// at either end, no enclosing quotes, no line break or zero byte).
bool IniValueReadsBack(const std::string& value);

// Letter case folded for code page 1251 text (Latin and Cyrillic letters).
std::string FoldCaseCp1251(const std::string& cp1251);
