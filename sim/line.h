#pragma once

#include <string>
#include <vector>

namespace zsim {

// The simulator's end of the serial line.
class Line {
  public:
    Line() = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() { close(); }

    // A new pseudo-terminal: we hold the master side; the path names the slave side that the
    // master program opens.
    bool openPseudoTerminal(std::string& error);
    // A real serial device, set to raw 19200 8N1.
    bool openDevice(const std::string& path, std::string& error);
    // Closes our side. On a pseudo-terminal this is a hang-up for the program on the other side.
    void close();

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

  private:
    int m_fd = -1;
    // One descriptor of our own on the slave side, never read: without it the master side
    // reports a hang-up whenever no program has the slave open, and poll would spin.
    int m_heldSlave = -1;
    std::string m_path;
};

// Symbolic links to the line, removed again by remove() or at destruction, but only while
// they still point where we made them point.
class Links {
  public:
    Links() = default;
    Links(const Links&) = delete;
    Links& operator=(const Links&) = delete;
    ~Links() { remove(); }

    bool add(const std::string& linkPath, const std::string& target, std::string& error);
    void remove();

    // Where the port map keeps COMn: $XDG_CONFIG_HOME/Norvant/ZRT1Setup/ports/COMn, with
    // ~/.config when XDG_CONFIG_HOME is unset or not absolute.
    static std::string PortMapEntry(int com);

  private:
    std::vector<std::pair<std::string, std::string>> m_links; // link, target
};

} // namespace zsim
