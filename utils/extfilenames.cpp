#include "utils/extfileutils.h"

#include "utils/pathtext.h"

// The functions of Extfileutils that work on texts only, the same on every system.

using namespace pathtext;

bool ValidateFileName(const std::string& fileName) {
    // The forbidden characters, separated by spaces that are not tested themselves.
    static const char Forbidden[] = "\\ / [ ] : | < > + = ; , ? * \"";
    if (trim(fileName).empty())
        return false;
    for (const char* p = Forbidden; *p; ++p)
        if (*p != ' ' && fileName.find(*p) != std::string::npos)
            return false;
    return true;
}

std::string CompressFilePath(const std::string& path, std::int32_t maxLength) {
    const std::int64_t limit = maxLength;
    if (static_cast<std::int64_t>(path.size()) <= limit ||
        findLastSeparator(path) == std::string::npos)
        return path;

    // A network path keeps "\\server\" whole.
    std::size_t prefixEnd = 0;
    if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
        std::size_t i = 2;
        while (i < path.size() && !isSeparator(path[i]))
            ++i;
        if (i == path.size())
            return path;
        prefixEnd = i + 1;
    }
    std::size_t current = findLastSeparator(path);
    if (current == std::string::npos || current < prefixEnd)
        return path;

    // Drop whole folders, last first, up to the prefix, until the result leaves room for "...\".
    std::string result = path;
    std::size_t removedAt = std::string::npos;
    while (static_cast<std::int64_t>(result.size()) > limit - 4) {
        const std::size_t previous =
            current > prefixEnd ? findLastSeparator(result, current) : std::string::npos;
        const std::size_t start =
            previous != std::string::npos && previous >= prefixEnd ? previous + 1 : prefixEnd;
        result.erase(start, current - start + 1);
        removedAt = start;
        if (start == prefixEnd)
            break;
        current = previous;
    }
    if (removedAt != std::string::npos && removedAt > 0)
        result.insert(removedAt, std::string("...") + result[removedAt - 1]);
    return result;
}

std::string ExtractFileNameEx(const std::string& path, bool keepExtension) {
    std::size_t start = path.size();
    while (start > 0 && !isSeparator(path[start - 1]) && path[start - 1] != ':')
        --start;
    std::string name = path.substr(start);
    if (!keepExtension) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
    }
    return name;
}

void SplitServerPath(const std::string& path, std::string& server, std::string& localPath) {
    const std::string p = trim(path);
    server.clear();
    localPath.clear();
    const bool local = p.empty() || (p.size() == 1 && isLetter(p[0])) ||
                       (p.size() == 2 && isLetter(p[0]) && p[1] == ':') ||
                       (p.size() >= 3 && isLetter(p[0]) && p[1] == ':' && p[2] == '\\');
    if (local) {
        localPath = p;
    } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        const std::string rest = p.substr(2);
        const std::size_t slash = rest.find('\\');
        if (slash == std::string::npos) {
            server = rest;
        } else {
            server = rest.substr(0, slash);
            localPath = rest.substr(slash + 1);
        }
    } else {
        const std::size_t colon = p.find(':');
        if (colon == std::string::npos) {
            localPath = p;
        } else {
            server = p.substr(0, colon);
            localPath = p.substr(colon + 1);
        }
    }
}

std::string ExtractServerName(const std::string& path, const std::string& defaultServer) {
    std::string server, localPath;
    SplitServerPath(path, server, localPath);
    return server.empty() ? defaultServer : server;
}

std::string RemoveServerName(const std::string& path) {
    std::string server, localPath;
    SplitServerPath(path, server, localPath);
    return localPath;
}

std::string SplitCmdLine(const std::string& commandLine, std::string& parameters) {
    parameters.clear();
    const std::string line = trim(commandLine);
    if (line.empty())
        return std::string();
    const bool quoted = line[0] == '"';
    const std::string rest = quoted ? line.substr(1) : line;
    const std::size_t delimiter = rest.find(quoted ? '"' : ' ');
    if (delimiter == std::string::npos)
        return commandLine;
    parameters = trim(rest.substr(delimiter + 1));
    return trim(rest.substr(0, delimiter));
}

std::string SplitCmdLine(const std::string& commandLine) {
    std::string parameters;
    return SplitCmdLine(commandLine, parameters);
}

std::string MakeBakName(const std::string& fileName) {
    std::size_t i = fileName.size();
    while (i > 0) {
        const char c = fileName[--i];
        if (c == '.')
            return fileName.substr(0, i) + ".~" + fileName.substr(i + 1, 255);
        if (c == ':' || isSeparator(c))
            break;
    }
    return fileName + ".~";
}
