#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bounds-checked reads from an open file, for parsers of untrusted files: every read names
// its offset and length, and a read that would pass the end of the file fails as a whole.
class FileReader {
  public:
    // Opens only a regular file, without ever waiting (see OpenRegularFile); anything else
    // leaves the reader closed.
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::uint64_t Size() const { return m_size; }
    // True when [offset, offset + length) lies inside the file.
    bool Contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }
    bool Read(std::uint64_t offset, void* buffer, std::size_t length) const;

  private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
