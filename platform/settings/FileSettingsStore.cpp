// The settings file: its text format, reading, and the replace-by-rename write.
#include "platform/settings/FileSettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* HEADER = "Dravik settings 1";
constexpr const char* END_LINE = "end";
// Far above anything the game writes; a bigger file is not ours.
constexpr size_t MAX_FILE_BYTES = 1u << 20;

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
    {
        return home;
    }
    passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
    {
        return entry->pw_dir;
    }
    return std::string();
}

bool MakeFolders(const std::string& path)
{
    std::string partial;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
        {
            slash = path.size();
        }
        partial = path.substr(0, slash);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
        {
            return false;
        }
        start = slash + 1;
    }
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadWhole(const std::string& path, std::string* pText, bool* pMissing)
{
    *pMissing = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        *pMissing = errno == ENOENT;
        return false;
    }
    std::string text;
    char chunk[4096];
    bool ok = true;
    for (;;)
    {
        ssize_t got = read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0 || text.size() + static_cast<size_t>(got) > MAX_FILE_BYTES)
        {
            ok = false;
            break;
        }
        if (got == 0)
        {
            break;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    *pText = std::move(text);
    return ok;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

bool ParseString(const std::string& field, std::string* pBytes)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
    {
        return false;
    }
    std::string bytes;
    for (size_t i = 1; i + 1 < field.size(); ++i)
    {
        char c = field[i];
        if (c == '"')
        {
            return false;
        }
        if (c != '\\')
        {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            {
                return false;
            }
            bytes += c;
            continue;
        }
        if (i + 1 >= field.size() - 1)
        {
            return false;
        }
        char next = field[++i];
        if (next == '\\' || next == '"')
        {
            bytes += next;
        }
        else if (next == 'x' && i + 2 < field.size() - 1 && HexDigit(field[i + 1]) >= 0 && HexDigit(field[i + 2]) >= 0)
        {
            bytes += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
            i += 2;
        }
        else
        {
            return false;
        }
    }
    *pBytes = std::move(bytes);
    return true;
}

bool ParseDword(const std::string& field, std::string* pBytes)
{
    if (field.empty() || field.size() > 10)
    {
        return false;
    }
    unsigned long long value = 0;
    for (char c : field)
    {
        if (c < '0' || c > '9')
        {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull)
    {
        return false;
    }
    uint32_t dword = static_cast<uint32_t>(value);
    *pBytes = std::string(reinterpret_cast<const char*>(&dword), sizeof(dword));
    return true;
}
}

std::string FileSettingsStore::DefaultFolder()
{
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config != nullptr && config[0] == '/')
    {
        base = config;
    }
    else
    {
        std::string home = HomeFolder();
        if (home.empty())
        {
            return std::string();
        }
        base = home + "/.config";
    }
    return base + "/Ostrevan/Dravik";
}

FileSettingsStore::FileSettingsStore(std::string folder)
    : m_folder(std::move(folder)), m_filePath(m_folder.empty() ? std::string() : m_folder + "/settings")
{
}

std::string FileSettingsStore::Format(const std::vector<SettingValue>& values)
{
    std::string text = std::string(HEADER) + "\n";
    for (const SettingValue& value : values)
    {
        if (value.m_Type == SETTING_DWORD)
        {
            uint32_t dword = 0;
            std::memcpy(&dword, value.m_sBytes.data(), sizeof(dword));
            text += "dword " + value.m_sName + " " + std::to_string(dword) + "\n";
            continue;
        }
        text += "string " + value.m_sName + " \"";
        for (char c : value.m_sBytes)
        {
            unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\')
            {
                text += '\\';
                text += c;
            }
            else if (u >= 0x20 && u < 0x7F)
            {
                text += c;
            }
            else
            {
                char escaped[5];
                std::snprintf(escaped, sizeof(escaped), "\\x%02x", u);
                text += escaped;
            }
        }
        text += "\"\n";
    }
    text += std::string(END_LINE) + "\n";
    return text;
}

bool FileSettingsStore::Parse(const std::string& text, std::vector<SettingValue>* pValues)
{
    std::vector<SettingValue> values;
    size_t pos = 0;
    bool sawHeader = false;
    for (;;)
    {
        size_t newline = text.find('\n', pos);
        if (newline == std::string::npos)
        {
            return false; // every line ends, the last one too: anything else was cut short
        }
        std::string line = text.substr(pos, newline - pos);
        pos = newline + 1;
        if (!sawHeader)
        {
            if (line != HEADER)
            {
                return false;
            }
            sawHeader = true;
            continue;
        }
        if (line == END_LINE)
        {
            if (pos != text.size())
            {
                return false;
            }
            break;
        }
        size_t firstSpace = line.find(' ');
        size_t secondSpace = firstSpace == std::string::npos ? std::string::npos : line.find(' ', firstSpace + 1);
        if (secondSpace == std::string::npos)
        {
            return false;
        }
        std::string kind = line.substr(0, firstSpace);
        SettingValue value;
        value.m_sName = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        std::string field = line.substr(secondSpace + 1);
        if (!IsValidName(value.m_sName))
        {
            return false;
        }
        if (kind == "dword")
        {
            value.m_Type = SETTING_DWORD;
            if (!ParseDword(field, &value.m_sBytes))
            {
                return false;
            }
        }
        else if (kind == "string")
        {
            value.m_Type = SETTING_STRING;
            if (!ParseString(field, &value.m_sBytes))
            {
                return false;
            }
        }
        else
        {
            return false;
        }
        values.push_back(std::move(value));
    }
    *pValues = std::move(values);
    return true;
}

bool FileSettingsStore::Open()
{
    m_values.clear();
    m_bOpen = false;
    m_bDamaged = false;
    if (m_folder.empty() || !MakeFolders(m_folder))
    {
        return false;
    }
    std::string text;
    bool missing = false;
    if (ReadWhole(m_filePath, &text, &missing))
    {
        if (!Parse(text, &m_values))
        {
            m_values.clear();
            m_bDamaged = true;
        }
    }
    else if (!missing)
    {
        m_bDamaged = true;
    }
    if (m_bDamaged)
    {
        std::fprintf(stderr, "Dravik: the settings file %s cannot be read; defaults are used, and the file is kept as %s.damaged\n",
                     m_filePath.c_str(), m_filePath.c_str());
    }
    m_bOpen = true;
    return true;
}

void FileSettingsStore::Close()
{
    m_values.clear();
    m_bOpen = false;
}

bool FileSettingsStore::Set(const char* name, SettingType type, const void* pData, uint32_t size)
{
    return MemorySettingsStore::Set(name, type, pData, size) && Write();
}

bool FileSettingsStore::Write()
{
    if (m_bDamaged)
    {
        std::string kept = m_filePath + ".damaged";
        if (rename(m_filePath.c_str(), kept.c_str()) != 0 && errno != ENOENT)
        {
            return false;
        }
        m_bDamaged = false;
    }
    std::string text = Format(m_values);
    std::string temporary = m_filePath + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    bool ok = true;
    size_t written = 0;
    while (ok && written < text.size())
    {
        ssize_t put = write(fd, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        ok = put > 0;
        if (ok)
        {
            written += static_cast<size_t>(put);
        }
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), m_filePath.c_str()) == 0;
    if (!ok)
    {
        unlink(temporary.c_str());
    }
    return ok;
}
