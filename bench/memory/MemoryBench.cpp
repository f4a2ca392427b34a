// Resident memory of a long session: `zilvo --headless --seed 1 --demo --seconds 1800` (every screen, several
// battles, a language change), whose closing report carries the resident set at each minute of game time, its
// anonymous part and the process's peak (desktop/app/Demo.h). Prints the peak against the aim (80 MB) and how
// far the minutes after the second stray from the second's figure (aim: within 5 %, no growth), split into
// the anonymous part (heap, stacks) and the mapped part (the pages of libraries' code and files), each in per
// cent of the whole at minute 2. The median of several runs, since the machine is shared.
//
// Figures (2026-12-26): earlier that day a 132 MB peak, then 78 MB, then 36 MB once pictures kept one copy.
// Then, medians of 5: peak 35.4 MB (reached in start-up, before the first frame) and a largest change of
// 10.6 % (anonymous 5.5 %, mapped 7.5 %; 31.0 MB at minute 2, 33.8-34.3 MB after the language change). With
// the font purge by size and files read into buffers of their size: peak 35.4 MB, largest change 9.2 %
// (anonymous 1.4 %, mapped 7.9 %; 29.7 MB at minute 2, 32.2-32.5 MB after the language change). What is left
// is one step at the game's first request to its services (the shop and leaderboard, minute 17): libcurl's
// global start-up initialises OpenSSL (configuration, engines, error texts), which pages in 1.7 MB of
// libcrypto's code and tables, 0.5 MB of libcurl's and 0.2 MB of libc's, libssl's and libssh2's: clean pages
// of shared libraries, which later requests do not add to, counted in the resident set. The heap after the
// language change is within 0.12 MB of minute 2's (valgrind massif: effects heard for the first time and the
// HTTP client's state). Later the same day the audio and the HTTP library became modules loaded after the
// first frame, on workers, and the game loads the HTTP one at start-up rather than at its first request; the
// headless demo, which plays half an hour in a fraction of a second, lets those loads finish before it
// starts (as a real session has them within its first second). Medians of 5: peak 33.5 MB, largest change
// after minute 2 of 1.3 % (anonymous 1.3 %, mapped 0.1 %; 32.1 MB at minute 2).
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Figures {
    double peakMb = 0;
    // Largest |minute m - minute 2| over m > 2, in per cent of the resident set at minute 2: of the whole
    // set, of its anonymous part (heap, stacks) and of the rest (the pages of the libraries and files
    // mapped in).
    double driftPercent = 0, anonymousDriftPercent = 0, mappedDriftPercent = 0;
    std::vector<long> minutes, anonymous;
};

double driftAfterSecondMinute(const std::vector<long>& minutes, double base) {
    double drift = 0;
    for (std::size_t m = 2; m < minutes.size(); ++m)
        drift = std::max(drift, std::fabs(double(minutes[m] - minutes[1])) / base * 100);
    return drift;
}

bool readNumbers(const std::string& text, const std::string& key, std::vector<long>& out) {
    std::size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos) return false;
    at = text.find_first_of("[0123456789", at + key.size() + 2);
    if (at == std::string::npos) return false;
    const bool list = text[at] == '[';
    std::size_t end = list ? text.find(']', at) : text.find_first_not_of("0123456789", at);
    std::stringstream in(text.substr(at + (list ? 1 : 0), end - at - (list ? 1 : 0)));
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::atol(item.c_str()));
    return !out.empty();
}

bool runOnce(Figures& figures) {
    char dir[] = "/tmp/zilvo-memory-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    const std::string report = std::string(dir) + "/report.json";
    const std::string command = std::string(ZILVO_BINARY_DIR) +
                                "/zilvo --headless --seed 1 --demo --seconds 1800 --data-dir " + dir + " >" +
                                report + " 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<long> peak;
    figures = Figures();
    const bool ok = status == 0 && readNumbers(text.str(), "resident_kb_by_minute", figures.minutes) &&
                    readNumbers(text.str(), "anonymous_kb_by_minute", figures.anonymous) &&
                    readNumbers(text.str(), "peak_resident_kb", peak) && figures.minutes.size() > 2 &&
                    figures.anonymous.size() == figures.minutes.size() && figures.anonymous[1] > 0;
    if (std::system((std::string("rm -rf '") + dir + "'").c_str()) != 0) std::perror("rm");
    if (!ok) return false;
    figures.peakMb = double(peak[0]) / 1024;
    const double second = double(figures.minutes[1]);
    std::vector<long> mapped;
    for (std::size_t m = 0; m < figures.minutes.size(); ++m)
        mapped.push_back(figures.minutes[m] - figures.anonymous[m]);
    figures.driftPercent = driftAfterSecondMinute(figures.minutes, second);
    figures.anonymousDriftPercent = driftAfterSecondMinute(figures.anonymous, second);
    figures.mappedDriftPercent = driftAfterSecondMinute(mapped, second);
    return true;
}

}  // namespace

int main() {
    constexpr int kRuns = 5;
    std::vector<double> peaks, drifts, anonymousDrifts, mappedDrifts;
    Figures last;
    for (int i = 0; i < kRuns; ++i) {
        if (!runOnce(last)) {
            std::fprintf(stderr, "memory_bench: the demo run failed or reported no memory figures\n");
            return 1;
        }
        peaks.push_back(last.peakMb);
        drifts.push_back(last.driftPercent);
        anonymousDrifts.push_back(last.anonymousDriftPercent);
        mappedDrifts.push_back(last.mappedDriftPercent);
    }
    std::sort(peaks.begin(), peaks.end());
    std::sort(drifts.begin(), drifts.end());
    std::sort(anonymousDrifts.begin(), anonymousDrifts.end());
    std::sort(mappedDrifts.begin(), mappedDrifts.end());
    std::printf("30-minute demo, median of %d runs\n", kRuns);
    std::printf("%-34s %10.1f   (aim: under 80 MB)\n", "peak resident MB", peaks[kRuns / 2]);
    std::printf("%-34s %10.1f   (aim: within 5 %%)\n", "after minute 2, largest change %", drifts[kRuns / 2]);
    std::printf("%-34s %10.1f   (heap, stacks)\n", "  in its anonymous part %", anonymousDrifts[kRuns / 2]);
    std::printf("%-34s %10.1f   (libraries' code, files)\n", "  in its mapped part %",
                mappedDrifts[kRuns / 2]);
    std::printf("resident MB by minute (last run):");
    for (long kb : last.minutes) std::printf(" %.1f", double(kb) / 1024);
    std::printf("\nanonymous MB by minute (last run):");
    for (long kb : last.anonymous) std::printf(" %.1f", double(kb) / 1024);
    std::printf("\n");
    return 0;
}
