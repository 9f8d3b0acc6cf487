/*
 * Loads a profile file into one buffer and splits it once into Line records that point into it.
 * Each record marks a header or a key and where its name sits, and an index notes where each
 * section starts and ends its non-blank lines. Lookups fold UTF-8 names to lowercase code page
 * 1251 and compare them byte by byte. Writes keep new texts in added_, splice Line records into
 * lines_ and keep the index in step. UpdateFile joins all lines with CRLF.
 */
#include "platform/base/inifile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "common/cp1251.h"
#include "platform/base/safefile.h"

namespace {
std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Section name of a "[name]" line, or false when the line is no header.
bool SectionOf(std::string_view line, std::string_view* name)
{
    const std::string_view t = Trim(line);
    if (t.empty() || t[0] != '[')
        return false;
    const size_t close = t.find(']');
    *name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

bool KeyOf(std::string_view line, std::string_view* key, std::string_view* value)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    *key = Trim(line.substr(0, eq));
    // An empty key or one starting with ';' makes the line a comment, so ";x=1" is no key.
    if (key->empty() || (*key)[0] == ';')
        return false;
    if (value) {
        std::string_view v = Trim(line.substr(eq + 1));
        // Quotes come off only as a matching pair: ab in double quotes gives ab, while mixed
        // quotes stay.
        if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
            v = v.substr(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// ASCII capitals and the block from 0xC0 to 0xDF move up by 32, so 'Q' (0x51) becomes 'q' (0x71).
// The switch maps the capitals it lists that lie outside those ranges, and other bytes pass
// unchanged.
char FoldChar(char ch)
{
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
        c = c + 32;
    else if (c >= 0xC0 && c <= 0xDF)
        c = c + 32;
    else {
        switch (c) {
        case 0x80: c = 0x90; break;   // Ђ
        case 0x81: c = 0x83; break;   // Ѓ
        case 0x8A: c = 0x9A; break;   // Љ
        case 0x8C: c = 0x9C; break;   // Њ
        case 0x8D: c = 0x9D; break;   // Ќ
        case 0x8E: c = 0x9E; break;   // Ћ
        case 0x8F: c = 0x9F; break;   // Џ
        case 0xA1: c = 0xA2; break;   // Ў
        case 0xA3: c = 0xBC; break;   // Ј
        case 0xA5: c = 0xB4; break;   // Ґ
        case 0xA8: c = 0xB8; break;   // Ё
        case 0xAA: c = 0xBA; break;   // Є
        case 0xAF: c = 0xBF; break;   // Ї
        case 0xB2: c = 0xB3; break;   // І
        case 0xBD: c = 0xBE; break;   // Ѕ
        default: break;
        }
    }
    return char(c);
}

// Compared without a copy: the lookups run over every line.
bool EqualsFolded(std::string_view name, const std::string& folded)
{
    if (name.size() != folded.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (FoldChar(name[i]) != folded[i])
            return false;
    return true;
}

// Names arrive in UTF-8 but lines hold code page 1251, so they are converted before folding.
std::string Folded(const std::string& utf8) { return FoldCaseCp1251(Utf8ToCp1251(utf8)); }
}   // namespace

std::string FoldCaseCp1251(const std::string& s)
{
    std::string out = s;
    for (char& ch : out)
        ch = FoldChar(ch);
    return out;
}

TIniFile::Line TIniFile::MakeLine(std::string_view text)
{
    Line l {text.data(), uint32_t(text.size()), 0, 0, Kind::Other};
    std::string_view name;
    if (SectionOf(text, &name))
        l.kind = Kind::Section;
    else if (KeyOf(text, &name, nullptr))
        l.kind = Kind::Key;
    else
        return l;
    l.nameAt = uint32_t(name.data() - text.data());
    l.nameSize = uint32_t(name.size());
    return l;
}

TIniFile::Line TIniFile::AddedLine(std::string text)
{
    added_.push_back(std::move(text));
    // The Line points into the string held in the deque; push_back on a deque moves no element, so
    // earlier Lines stay valid.
    Line l = MakeLine(added_.back());
    // What is written as a key stays one; it starts no section.
    if (l.kind == Kind::Section)
        l.kind = Kind::Other;
    return l;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    // Too large already by its size: not read at all.
    struct stat st {};
    bool cut = stat(fileName_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) > IniSizeLimit;
    // A failed read returns with everything empty and tooLarge_ false, so UpdateFile may still
    // write the file.
    if (!cut && !ReadRegularFile(fileName_, &data_, IniSizeLimit, &cut))
        return;
    // An unterminated last line counts too: "a\nb" is 2 lines, "a\n" is one.
    const size_t count = size_t(std::count(data_.begin(), data_.end(), '\n')) +
                         (!data_.empty() && data_.back() != '\n' ? 1 : 0);
    cut = cut || count > IniLineLimit;
    // One pass: the lines, what each one is, where the sections start.
    size_t pos = 0;
    while (pos < data_.size() && !cut) {
        size_t end = data_.find('\n', pos);
        if (end == std::string::npos)
            end = data_.size();
        std::string_view line(data_.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.push_back(MakeLine(line));
        const size_t at = lines_.size() - 1;
        // filledEnd starts just past the header; each non-blank line after it, comments included,
        // moves it on, while blank lines and lines before the first header leave it alone.
        if (lines_.back().kind == Kind::Section)
            sections_.push_back({at, at + 1});
        else if (!sections_.empty() && !Trim(line).empty())
            sections_.back().filledEnd = at + 1;
        pos = end + 1;
    }
    if (cut) {
        tooLarge_ = true;
        lines_ = {};
        sections_ = {};
        data_ = {};
    }
}

int TIniFile::FindSection(const std::string& folded) const
{
    // First match wins, so a later section of the same name is never found.
    for (size_t s = 0; s < sections_.size(); ++s)
        if (EqualsFolded(lines_[sections_[s].header].Name(), folded))
            return int(s);
    return -1;
}

size_t TIniFile::SectionEnd(int section) const
{
    const size_t next = size_t(section) + 1;
    return next < sections_.size() ? sections_[next].header : lines_.size();
}

int TIniFile::FindKey(int section, const std::string& folded) const
{
    const size_t end = SectionEnd(section);
    // section must be a valid index into sections_; only Key lines are compared, so comments never
    // match.
    for (size_t i = sections_[size_t(section)].header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && EqualsFolded(lines_[i].Name(), folded))
            return int(i);
    return -1;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(Folded(section)) >= 0; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    const int s = FindSection(Folded(section));
    return s >= 0 && FindKey(s, Folded(key)) >= 0;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const int s = FindSection(Folded(section));
    if (s < 0)
        return def;
    const int at = FindKey(s, Folded(key));
    if (at < 0)
        return def;
    std::string_view k, v;
    // Line keeps only the name's place, so the value is parsed again from the text.
    KeyOf(lines_[size_t(at)].Text(), &k, &v);
    return Cp1251ToUtf8(std::string(v));
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    const std::string s = ReadString(section, key, "");
    if (s.empty())
        return def;
    const char* p = s.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int base = 10;
    if (*p == '$') {
        base = 16;
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // A sign or prefix with no digits, such as "-" or "$", gives def.
    if (!*p)
        return def;
    long long v = 0;
    for (; *p; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            return def;
        v = v * base + d;
        // Caps the magnitude at 32 bits, which also keeps v * base within long long.
        if (v > 0xFFFFFFFFLL)
            return def;
    }
    if (negative)
        v = -v;
    // Decimal must fit int, so "3000000000" gives def; "$FFFFFFFF" and "-$1" both give -1.
    if (base == 10 && (v > INT_MAX || v < INT_MIN))
        return def;
    // Hexadecimal values take the whole 32 bits, as colours do.
    return int(uint32_t(uint64_t(v)));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string sec = Utf8ToCp1251(section);
    const std::string k = Utf8ToCp1251(key);
    std::string line = k + "=" + Utf8ToCp1251(value);
    const int s = FindSection(FoldCaseCp1251(sec));
    if (s < 0) {
        // A blank line separates a new section from non-blank text above it; an empty file gets
        // none.
        if (!lines_.empty() && !Trim(lines_.back().Text()).empty())
            lines_.push_back(AddedLine(""));
        lines_.push_back(AddedLine("[" + sec + "]"));
        // AddedLine demotes every header to Other, so this one is restored to Section.
        lines_.back().kind = Kind::Section;
        lines_.push_back(AddedLine(std::move(line)));
        sections_.push_back({lines_.size() - 2, lines_.size()});
        return;
    }
    const int at = FindKey(s, FoldCaseCp1251(k));
    if (at >= 0) {
        // An existing key's Line is replaced where it stands; the old text stays in its buffer.
        lines_[size_t(at)] = AddedLine(std::move(line));
        return;
    }
    // After the section's last non-blank line; only blank lines follow it
    // up to the next section, whose lines move down by one.
    const size_t insert = sections_[size_t(s)].filledEnd;
    lines_.insert(lines_.begin() + long(insert), AddedLine(std::move(line)));
    // The new line becomes the section's last filled line, so the next new key follows it.
    sections_[size_t(s)].filledEnd = insert + 1;
    // Later sections' header and filledEnd move down one to follow the insertion.
    for (size_t i = size_t(s) + 1; i < sections_.size(); ++i) {
        ++sections_[i].header;
        ++sections_[i].filledEnd;
    }
}

bool IniValueReadsBack(const std::string& value)
{
    const std::string cp = Utf8ToCp1251(value);
    // Characters outside code page 1251 fail the round trip, and CR, LF or NUL would break the
    // stored line.
    if (Cp1251ToUtf8(cp) != value || cp.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    // Parsing a sample line the way the reader does catches blanks at the ends and enclosing
    // quotes.
    const std::string line = "k=" + cp;
    std::string_view key, back;
    return KeyOf(line, &key, &back) && back == cp;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::UpdateFile()
{
    // A too-large file was never loaded; writing it would replace it with only the lines written
    // since.
    if (tooLarge_)
        return false;
    size_t size = 0;
    for (const Line& l : lines_)
        size += l.size + 2;
    std::string data;
    data.reserve(size);
    // Every line, the last included, ends in CRLF, and the texts are already code page 1251.
    for (const Line& l : lines_)
        data.append(l.text, l.size).append("\r\n");
    return WriteWholeFile(fileName_, data);
}
