// The commissioning document as a person sees it: rendered by a real browser (Chromium,
// headless) to a screenshot and to a PDF print, and checked for what the eye would check: the
// verdict colours, every unit on pages of its own, A4 pages, nothing running off a page.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include "tests/support/childprocess.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string findProgram(std::initializer_list<const char*> names) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        for (const char* n : names)
            if (access((dir + "/" + n).c_str(), X_OK) == 0)
                return dir + "/" + n;
    return {};
}

// Runs a program with its output in `log`, killing it after `timeoutMs`. Returns its exit
// status, or -1 when it had to be killed.
int runLogged(const std::string& program, const std::vector<std::string>& args,
              const std::string& log, int timeoutMs) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = ztest::SpawnChild(program, args, SIGKILL, {{fd, 1}, {fd, 2}});
    close(fd);
    if (pid < 0)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ztest::ShellStatus(status);
}

// A PNG as Chromium writes it (8-bit RGB or RGBA, not interlaced) as RGB pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           p[3];
}

bool decodePng(const std::string& file, Image& image, std::string& why) {
    const std::string data = readAll(file);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() < 8 || data.compare(1, 3, "PNG") != 0) {
        why = "not a PNG";
        return false;
    }
    int colourType = -1;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= data.size();) {
        const std::uint32_t length = be32(p + at);
        const std::string type = data.substr(at + 4, 4);
        if (type == "IHDR") {
            image.width = static_cast<int>(be32(p + at + 8));
            image.height = static_cast<int>(be32(p + at + 12));
            colourType = p[at + 17];
            if (p[at + 16] != 8 || p[at + 20] != 0 || (colourType != 2 && colourType != 6)) {
                why = "a PNG of a kind this test does not read";
                return false;
            }
        } else if (type == "IDAT") {
            idat += data.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const std::size_t bpp = colourType == 6 ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(image.width) * bpp;
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(image.height));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        size != raw.size()) {
        why = "PNG data does not inflate";
        return false;
    }
    std::vector<unsigned char> prev(stride, 0), row(stride);
    image.rgb.clear();
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
        const int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            int predictor = 0;
            switch (filter) {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4: {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                break;
            }
            row[i] = static_cast<unsigned char>(line[1 + i] + predictor);
        }
        for (int x = 0; x < image.width; ++x)
            for (int k = 0; k < 3; ++k)
                image.rgb.push_back(row[static_cast<std::size_t>(x) * bpp + k]);
        prev = row;
    }
    return true;
}

class ReportInBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium = findProgram({"chromium", "chromium-browser"});
        if (chromium.empty())
            GTEST_SKIP() << "chromium is not installed (tools/deps.sh installs it)";
        char tmpl[] = "/tmp/zrt-report-browser-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        html = dir + "/report.html";
        const auto r = ztest::RunToEnd(
            ZRT1CTL_PATH, {"report", std::string(ZRT_REPORT_FIXTURES) + "/line-day.jsonl",
                           std::string(ZRT_REPORT_FIXTURES) + "/long-texts.jsonl", "-o", html});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void TearDown() override {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    // Chromium as root needs --no-sandbox; a profile of its own keeps the user's untouched; a
    // container's small /dev/shm is not relied on.
    int browser(const std::vector<std::string>& what, const std::string& log) {
        std::vector<std::string> args = {"--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--disable-dev-shm-usage",
                                         "--no-first-run",
                                         "--hide-scrollbars",
                                         "--user-data-dir=" + dir + "/profile"};
        args.insert(args.end(), what.begin(), what.end());
        args.push_back("file://" + html);
        return runLogged(chromium, args, log, 40000);
    }

    std::string chromium;
    std::string dir;
    std::string html;
};

TEST_F(ReportInBrowser, ScreenshotShowsEveryVerdictColour) {
    const std::string png = dir + "/report.png";
    browser({"--window-size=1000,1400", "--screenshot=" + png}, dir + "/shot.log");
    if (!fs::exists(png))
        GTEST_SKIP() << "chromium could not start: " << readAll(dir + "/shot.log");
    Image image;
    std::string why;
    ASSERT_TRUE(decodePng(png, image, why)) << why;
    // The badges of the summary on the first screen: годен, годен с замечаниями, не годен,
    // не проверен.
    struct Colour {
        const char* name;
        int r, g, b;
    };
    const Colour colours[] = {{"green", 0x2e, 0x7d, 0x32},
                              {"amber", 0xf2, 0xb0, 0x1e},
                              {"red", 0xc6, 0x28, 0x28},
                              {"grey", 0x75, 0x75, 0x75}};
    for (const Colour& c : colours) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
            n += std::abs(image.rgb[i] - c.r) <= 6 && std::abs(image.rgb[i + 1] - c.g) <= 6 &&
                 std::abs(image.rgb[i + 2] - c.b) <= 6;
        EXPECT_GE(n, 500u) << c.name << " badge missing from the screenshot";
    }
}

TEST_F(ReportInBrowser, PrintIsA4WithAPagePerUnitAndNothingOffThePage) {
    const std::string pdf = dir + "/report.pdf";
    browser({"--no-pdf-header-footer", "--print-to-pdf=" + pdf}, dir + "/print.log");
    if (!fs::exists(pdf))
        GTEST_SKIP() << "chromium could not start: " << readAll(dir + "/print.log");

    const std::string pdfinfo = findProgram({"pdfinfo"});
    const std::string pdftotext = findProgram({"pdftotext"});
    ASSERT_FALSE(pdfinfo.empty() || pdftotext.empty())
        << "poppler-utils is not installed (tools/deps.sh installs it)";

    // Every page A4: 595 x 842 points.
    const auto info = ztest::RunToEnd(pdfinfo, {"-f", "1", "-l", "1000", pdf});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::regex pageSize(R"(Page +\d+ size: +([\d.]+) x ([\d.]+) pts)");
    int pages = 0;
    for (std::sregex_iterator it(info.out.begin(), info.out.end(), pageSize), e; it != e; ++it) {
        ++pages;
        EXPECT_NEAR(std::stod((*it)[1]), 595.3, 1.0);
        EXPECT_NEAR(std::stod((*it)[2]), 841.9, 1.0);
    }
    ASSERT_GT(pages, 5) << info.out;

    // Each unit begins a page of its own, the summary and the signatures are on the first.
    const auto text = ztest::RunToEnd(pdftotext, {"-layout", pdf, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> pageText;
    std::istringstream split(text.out);
    for (std::string page; std::getline(split, page, '\f');)
        pageText.push_back(page);
    ASSERT_FALSE(pageText.empty());
    for (const char* first : {"Протокол пусконаладки блоков ZRT-1", "Сводка по линии", "Подписи",
                              "Пусконаладку выполнил"})
        EXPECT_NE(pageText[0].find(first), std::string::npos) << first;
    for (const char* unit : {"Блок 3, версия ПО 5", "Блок 4, версия ПО 5", "Блок 7, версия ПО 3",
                             "Блок 12, версия ПО 5", "Блок 20, версия ПО 4"}) {
        bool starts = false;
        for (const std::string& page : pageText) {
            const auto b = page.find_first_not_of(" \n");
            starts =
                starts || (b != std::string::npos && page.compare(b, std::strlen(unit), unit) == 0);
        }
        EXPECT_TRUE(starts) << unit << " does not begin a page";
    }
    // The long unbroken texts are wrapped, not cut: all of them is there, in reading order
    // (pdftotext drops a hyphen where a line breaks after one, so hyphens are left out).
    const auto plain = ztest::RunToEnd(pdftotext, {pdf, "-"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto squeeze = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\n' && c != '\f' && c != '-')
                out += c;
        return out;
    };
    const std::string joined = squeeze(plain.out);
    for (const char* whole :
         {"/dev/serial/by-id/"
          "usb-FTDI_FT232R_USB_UART_A10KZ6QF_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-if00-port0",
          "Стоп_не_подтвержден_блоком_после_пяти_секунд_повторов_команды_на_линии_без_единого_"
          "ответа_от_блока"})
        EXPECT_NE(joined.find(squeeze(whole)), std::string::npos) << whole;

    // No word outside the page's side margins (15 mm, 42.5 points). Chromium shrinks the whole
    // print to fit what is too wide, so the headings must also keep their size (12.5 pt, which
    // is the height pdftotext gives their words): a document scaled down has overflowed.
    const std::string boxes = dir + "/boxes.html";
    ASSERT_EQ(ztest::RunToEnd(pdftotext, {"-bbox", pdf, boxes}).status, 0);
    const std::string b = readAll(boxes);
    const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    int words = 0;
    int headings = 0;
    for (std::sregex_iterator it(b.begin(), b.end(), word), e; it != e; ++it) {
        ++words;
        EXPECT_GE(std::stod((*it)[1]), 42.5 - 1.5) << (*it).str();
        EXPECT_LE(std::stod((*it)[3]), 595.3 - 42.5 + 1.5) << (*it).str();
        const std::string w = (*it)[5];
        if (w == "Сводка" || w == "Подписи") {
            ++headings;
            EXPECT_NEAR(std::stod((*it)[4]) - std::stod((*it)[2]), 12.5, 0.3) << (*it).str();
        }
    }
    EXPECT_GT(words, 500);
    EXPECT_EQ(headings, 2);

    // No text runs into its neighbour (a cell too narrow for what it holds): on every page, words
    // on one line do not overlap.
    std::size_t pageStart = b.find("<page ");
    while (pageStart != std::string::npos) {
        const std::size_t next = b.find("<page ", pageStart + 1);
        const std::string page = b.substr(pageStart, next - pageStart);
        struct Box {
            double x0, y0, x1, y1;
            std::string text;
        };
        std::vector<Box> onPage;
        for (std::sregex_iterator it(page.begin(), page.end(), word), e; it != e; ++it)
            onPage.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                              std::stod((*it)[4]), (*it)[5]});
        for (std::size_t i = 0; i < onPage.size(); ++i)
            for (std::size_t j = i + 1; j < onPage.size(); ++j) {
                const Box& p1 = onPage[i];
                const Box& p2 = onPage[j];
                const double dx = std::min(p1.x1, p2.x1) - std::max(p1.x0, p2.x0);
                const double dy = std::min(p1.y1, p2.y1) - std::max(p1.y0, p2.y0);
                EXPECT_FALSE(dx > 0.5 && dy > 2) << p1.text << " overlaps " << p2.text;
            }
        pageStart = next;
    }
}

} // namespace
