#include "desktop/app/Recorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "desktop/app/DesktopGame.h"

namespace desktop {

namespace {

// Nine significant digits give back the same float when read.
std::string point(const char* name, const engine::Vec2& p) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %.9g %.9g", name, double(p.x), double(p.y));
    return text;
}

constexpr long kFramesPerSecond = 60;  // DesktopGame::kFrame
// A long stretch without input is written as it goes, so that a crash loses at most this much.
constexpr long kMaxFramesUnwritten = 60 * kFramesPerSecond;

}  // namespace

Recorder::~Recorder() {
    if (file_) finish();
}

bool Recorder::open(const std::string& path, const RecordHeader& header, std::string* error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        *error = std::strerror(errno);
        return false;
    }
    write(formatRecordHeader(header));
    if (failed_) {
        *error = "the header could not be written";
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

void Recorder::frameStepped(bool ranPostedWork) {
    if (!file_) return;
    // A replay's driver steps the first frame before its first line.
    if (!firstFrameSkipped_) {
        firstFrameSkipped_ = true;
        return;
    }
    writePendingInput();
    if (ranPostedWork) {
        writeWaits();
        write("await-replies");
    }
    ++framesToWait_;
    if (framesToWait_ >= kMaxFramesUnwritten) writeWaits();
}

void Recorder::input(engine::Director::InputKind kind, const engine::Vec2& p) {
    if (!file_) return;
    using Kind = engine::Director::InputKind;
    switch (kind) {
        case Kind::Began:
            writePendingInput();
            beganPending_ = true;
            began_ = p;
            break;
        case Kind::Moved:
            if (beganPending_) {
                writeWaits();
                write(point("down", began_));
                beganPending_ = false;
            }
            if (movePending_) {
                writeWaits();
                write(point("move", moved_));
            }
            movePending_ = true;
            moved_ = p;
            break;
        case Kind::Ended:
            writeWaits();
            if (movePending_ && !beganPending_ && moved_.x == p.x && moved_.y == p.y) {
                write(point("up", p));
                movePending_ = false;
            } else if (beganPending_ && !movePending_ && began_.x == p.x && began_.y == p.y) {
                write(point("tap", p));
                beganPending_ = false;
            } else {
                // An end without the move the script's `up` makes first: the replay adds a move to the same
                // point, which no handler of ours tells from none.
                writePendingInput();
                write(point("up", p));
            }
            break;
        case Kind::Back:
            writePendingInput();
            writeWaits();
            write("key back");
            break;
        case Kind::Cancelled:  // only the background cancels touches, and `background` does it again
        case Kind::Menu:       // no desktop key sends it
            writePendingInput();
            break;
    }
}

void Recorder::line(const std::string& text) {
    if (!file_) return;
    writePendingInput();
    writeWaits();
    write(text);
}

bool Recorder::finish() {
    if (!file_) return !failed_;
    writePendingInput();
    writeWaits();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void Recorder::writePendingInput() {
    if (!beganPending_ && !movePending_) return;
    writeWaits();
    if (beganPending_) write(point("down", began_));
    if (movePending_) write(point("move", moved_));
    beganPending_ = movePending_ = false;
}

void Recorder::writeWaits() {
    if (framesToWait_ == 0) return;
    // The shortest text of the seconds that the driver turns back into the same number of frames.
    const double seconds = double(framesToWait_) / double(kFramesPerSecond);
    char text[64];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "wait %.*g", digits, seconds);
        if (DesktopGame::framesIn(std::strtod(text + 5, nullptr)) == framesToWait_) break;
    }
    framesToWait_ = 0;
    write(text);
}

void Recorder::write(const std::string& text) {
    if (!file_) return;
    if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF || std::fflush(file_) != 0)
        failed_ = true;
    bytes_ += long(text.size()) + 1;
}

}  // namespace desktop
