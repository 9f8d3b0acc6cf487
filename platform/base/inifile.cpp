#include "platform/base/inifile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/cp1251.h"
#include "platform/base/safefile.h"

namespace {
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Section name of a "[name]" line, or false when the line is no header.
bool SectionOf(const std::string& line, std::string* name)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[')
        return false;
    const size_t close = t.find(']');
    *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

bool KeyOf(const std::string& line, std::string* key, std::string* value)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    *key = Trim(line.substr(0, eq));
    if (key->empty() || (*key)[0] == ';')
        return false;
    if (value) {
        std::string v = Trim(line.substr(eq + 1));
        if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
            v = v.substr(1, v.size() - 2);
        *value = v;
    }
    return true;
}
}   // namespace

std::string FoldCaseCp1251(const std::string& s)
{
    std::string out = s;
    for (char& ch : out) {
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
        ch = char(c);
    }
    return out;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    std::string data;
    if (!ReadRegularFile(fileName_, &data))
        return;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back({line});
        pos = end + 1;
    }
}

int TIniFile::FindSection(const std::string& folded) const
{
    std::string name;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SectionOf(lines_[i].text, &name) && FoldCaseCp1251(name) == folded)
            return int(i);
    return -1;
}

int TIniFile::FindKey(int header, const std::string& folded) const
{
    std::string name, key;
    for (size_t i = size_t(header) + 1; i < lines_.size(); ++i) {
        if (SectionOf(lines_[i].text, &name))
            break;
        if (KeyOf(lines_[i].text, &key, nullptr) && FoldCaseCp1251(key) == folded)
            return int(i);
    }
    return -1;
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return FindSection(FoldCaseCp1251(Utf8ToCp1251(section))) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    const int header = FindSection(FoldCaseCp1251(Utf8ToCp1251(section)));
    return header >= 0 && FindKey(header, FoldCaseCp1251(Utf8ToCp1251(key))) >= 0;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    const int header = FindSection(FoldCaseCp1251(Utf8ToCp1251(section)));
    if (header < 0)
        return def;
    const int at = FindKey(header, FoldCaseCp1251(Utf8ToCp1251(key)));
    if (at < 0)
        return def;
    std::string k, v;
    KeyOf(lines_[size_t(at)].text, &k, &v);
    return Cp1251ToUtf8(v);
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
        if (v > 0xFFFFFFFFLL)
            return def;
    }
    if (negative)
        v = -v;
    if (base == 10 && (v > INT_MAX || v < INT_MIN))
        return def;
    // Hexadecimal values take the whole 32 bits, as colours do.
    return int(uint32_t(uint64_t(v)));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string sec = Utf8ToCp1251(section);
    const std::string k = Utf8ToCp1251(key);
    const std::string line = k + "=" + Utf8ToCp1251(value);
    int header = FindSection(FoldCaseCp1251(sec));
    if (header < 0) {
        if (!lines_.empty() && !Trim(lines_.back().text).empty())
            lines_.push_back({""});
        lines_.push_back({"[" + sec + "]"});
        lines_.push_back({line});
        return;
    }
    const int at = FindKey(header, FoldCaseCp1251(k));
    if (at >= 0) {
        lines_[size_t(at)].text = line;
        return;
    }
    // After the section's last non-blank line.
    size_t insert = size_t(header) + 1;
    std::string name;
    for (size_t i = size_t(header) + 1; i < lines_.size(); ++i) {
        if (SectionOf(lines_[i].text, &name))
            break;
        if (!Trim(lines_[i].text).empty())
            insert = i + 1;
    }
    lines_.insert(lines_.begin() + long(insert), Line{line});
}

bool IniValueReadsBack(const std::string& value)
{
    const std::string cp = Utf8ToCp1251(value);
    if (Cp1251ToUtf8(cp) != value || cp.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    std::string key, back;
    return KeyOf("k=" + cp, &key, &back) && back == cp;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::UpdateFile()
{
    std::string data;
    for (const Line& l : lines_)
        data += l.text + "\r\n";
    return WriteWholeFile(fileName_, data);
}
