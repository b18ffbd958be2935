/*
 * Runs the program's WinMain in this process on headless hosts and feeds it the events of the
 * input. The display calls back into Replay: before each look at the message queue ApplyDueEvents
 * hands over the events whose frame has come, and after each frame FrameEnded brings the sound up
 * to the virtual clock and checks the frame limit. Message boxes and dialogs draw on the same list
 * through the shared index next_, so events are used up in input order. What is shown and heard
 * goes to three logs. A fault during the run ends the whole process through Stop, from however
 * deep inside the program.
 */
#include "tools/replay/ReplayRun.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "host/AudioDevice.h"
#include "host/Clock.h"
#include "host/DebugSink.h"
#include "host/Dialog.h"
#include "host/MessageBoxHost.h"
#include "host/ProgramDirectory.h"
#include "host/SafeFile.h"
#include "host/TextConvert.h"
#include "host/fonts/FreeTypeRasterizer.h"
#include "host/headless/HeadlessAudioDevice.h"
#include "host/headless/HeadlessClock.h"
#include "main/CommandLine.h"
#include "main/WinMain.h"
#include "sound/SoundObserver.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTesting.h"
#include "tools/fixtures/PictureFixtures.h"
#include "tools/replay/ReplayDisplay.h"

namespace {

// The sound thread services the channels this often; the run does it in step
// with the virtual clock instead, so that sounds end at the same frame in
// every run.
constexpr unsigned kSoundServiceMs = 10;
constexpr int kPngColorTypeRgb = 2;  // PNG_COLOR_TYPE_RGB

// A log of the run: each write goes out at once, so that a run that stops
// leaves it complete. Writes may come from any thread.
class LogFile {
public:
    // Empties a log left by an earlier run. Takes no lock, as the run opens its logs before it
    // installs anything that writes to them.
    bool Open(const std::string& path, std::string& error) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) error = "cannot write '" + path + "'";
        return file_ != nullptr;
    }
    void Write(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Text written after Close is dropped, so a thread that is still running does no harm to a
        // closed log.
        if (!file_) return;
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
    }
    // May be called again: the file is null after the first time.
    void Close() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

private:
    std::mutex mutex_;
    FILE* file_ = nullptr;
};

// CP932 text as UTF-8, each line after the first indented under its label.
std::string LogText(const std::string& cp932) {
    const std::string utf8 = host::Utf8FromCp932(cp932);
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Drops the CR of a CR LF pair and keeps a lone one: "a\r\nb" becomes "a\n  b".
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        out += utf8[i];
        if (utf8[i] == '\n') out += "  ";
    }
    return out;
}

// The words must be spelled as AnswerName spells them, because AnswerFits compares the two. Button
// sets not listed here count as a single ok.
std::string ButtonsOf(uint32_t flags) {
    switch (flags & host::mb::ButtonMask) {
        case host::mb::OkCancel:
            return "ok cancel";
        case host::mb::YesNo:
            return "yes no";
        case host::mb::YesNoCancel:
            return "yes no cancel";
        default:
            return "ok";
    }
}

bool AnswerFits(int answer, uint32_t flags) {
    // The blanks on both sides make whole words match: for " ok cancel ", " cancel " is found and
    // " yes " is not. An unknown code becomes "?", which is in no set.
    const std::string buttons = " " + ButtonsOf(flags) + " ";
    return buttons.find(" " + std::string(AnswerName(answer)) + " ") != std::string::npos;
}

// Writes the client area as 8-bit RGB. False with the fault in error, both when the picture cannot
// be made and when the file cannot be written.
bool WriteSnap(const host::HeadlessFrameSurface& frame, const std::string& path, std::string& error) {
    fixtures::PngPicture pic;
    pic.width = static_cast<uint32_t>(frame.ClientWidth());
    pic.height = static_cast<uint32_t>(frame.ClientHeight());
    pic.colorType = kPngColorTypeRgb;
    pic.bitDepth = 8;
    const std::vector<uint32_t>& image = frame.Image();
    pic.rows.resize(pic.height);
    for (uint32_t y = 0; y < pic.height; ++y) {
        std::vector<uint8_t>& row = pic.rows[y];
        row.resize(3 * static_cast<size_t>(pic.width));
        for (uint32_t x = 0; x < pic.width; ++x) {
            const uint32_t p = image[static_cast<size_t>(y) * pic.width + x];  // 0xAARRGGBB
            // The casts keep the low 8 bits, and alpha is dropped: 0xFF102030 gives the bytes
            // 0x10, 0x20, 0x30.
            row[3 * x] = static_cast<uint8_t>(p >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p);
        }
    }
    std::string png;
    // Turned into an ordinary fault, so that Apply can name the input line instead of the
    // exception passing through the program's message loop.
    try {
        png = fixtures::MakePng(pic);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return host::WriteFileWhole(path, png.data(), png.size(), &error);
}

// The box and dialog hosts call Replay, and Replay holds them as members, so their function bodies
// come after its definition.
class Replay;

class ReplayBoxes : public host::MessageBoxHost {
public:
    explicit ReplayBoxes(Replay& replay) : replay_(replay) {}
    int Show(const char* text, const char* caption, uint32_t flags) override;

private:
    Replay& replay_;
};

// The dialog layer without a screen: each dialog takes the dialog events that
// follow in the input and is written to boxes.log when it ends.
class ReplayDialogs : public host::ScriptedDialogHost {
public:
    explicit ReplayDialogs(Replay& replay) : replay_(replay) {}
    int Run(const host::DialogDescription& description, host::DialogProcedure& procedure,
            host::DialogOwner owner) override;
    struct Open {
        // Belongs to the caller of Run and is valid only while that call lasts.
        const host::DialogDescription* description;
        // The frame in which the dialog opened, so that its record does not depend on how many
        // frames pass until it ends.
        int frame;
    };
    // The innermost dialog open, or null.
    const Open* Innermost() const { return open_.empty() ? nullptr : &open_.back(); }

private:
    Replay& replay_;
    // Used as a stack: a dialog opened while another is running goes on top, and leaves before the
    // outer one does.
    std::vector<Open> open_;
};

class ReplayDebugSink : public host::DebugSink {
public:
    explicit ReplayDebugSink(LogFile& log) : log_(log) {}
    // Goes out as the program sends it, with no line break or indent added.
    void Write(const char* text) override { log_.Write(host::Utf8FromCp932(text)); }

private:
    LogFile& log_;
};

// The state of one run. Its members are installed as the program's hosts and its hooks capture
// this, so it must stay in place until WinMain has returned.
class Replay {
public:
    // The options are not copied. answers_ also points into their event list, so that list must
    // not change during the run.
    explicit Replay(const ReplayOptions& options) : options_(options) {}

    int Run();

    int AnswerBox(const char* text, const char* caption, uint32_t flags);
    bool NextDialogEvent();
    void LogDialog(int frame, const host::DialogDescription& description, const host::ScriptedDialogHost::Shown& shown);
    int FrameNumber() const { return display_.frames; }

private:
    std::string Frame() const { return std::to_string(display_.frames); }
    // Before each look at the message queue: the events whose frame has come.
    // A dialog event waits there for the dialog that the frame step opens.
    void ApplyDueEvents() {
        // Events whose frame has already passed are due as well. With 4 frames done and events at
        // 3, 3 and 5, the first two are applied and the last waits.
        while (next_ < options_.events.size() && options_.events[next_].frame <= display_.frames) {
            const ReplayEvent& e = options_.events[next_];
            if (e.kind != ReplayEvent::Dialog) {
                dialogWait_ = -1;
                Apply(options_.events[next_++]);
                continue;
            }
            // Remembers when the wait began. A dialog event first met with 10 frames done may
            // still be taken during the step that follows; if it is still in front once frame 11
            // is counted, the run stops.
            if (dialogWait_ < 0) dialogWait_ = display_.frames;
            if (display_.frames > dialogWait_)
                Stop(kReplayFaultExit, options_.inputName + ": line " + std::to_string(e.line) +
                                           ": no dialog was open at frame " + std::to_string(dialogWait_) +
                                           " to take this event");
            // The events behind a waiting dialog event wait with it, which keeps the input in
            // order.
            return;
        }
    }
    void FrameEnded();
    bool OpenLogs(std::string& error);
    void CloseLogs() {
        debugLog_.Close();
        boxesLog_.Close();
        soundLog_.Close();
    }
    // _exit runs no destructors and flushes no streams, so the logs are closed and all output is
    // flushed by hand first. In return it can be called from any depth of the program without
    // unwinding it.
    [[noreturn]] void Stop(int code, const std::string& message) {
        std::fprintf(stderr, "orvella-replay: %s\n", message.c_str());
        CloseLogs();
        std::fflush(nullptr);
        _exit(code);
    }
    // A warning only: the run goes on.
    void Note(const ReplayEvent& e, const std::string& message) {
        std::fprintf(stderr, "orvella-replay: %s: line %d: %s\n", options_.inputName.c_str(), e.line, message.c_str());
    }
    void Apply(const ReplayEvent& e);
    void ChooseMenuItem(const ReplayEvent& e);
    const ReplayEvent* TakeAnswer();
    int Answer(const std::string& record, const std::string& shown, uint32_t buttons);
    void HearSound(const SoundEvent& e);
    void ServiceSound();
    void ReportLeftovers();

    const ReplayOptions& options_;
    // Starts at 0, as soundClock_ does, so that the first sound service counts from the start of
    // the run.
    host::HeadlessClock clock_{0};
    ReplayDisplay display_;
    ReplayBoxes boxes_{*this};
    ReplayDialogs dialogs_{*this};
    LogFile debugLog_, boxesLog_, soundLog_;
    ReplayDebugSink debugSink_{debugLog_};
    // Null until the program asks for an audio device. Shared with the program, so that
    // ServiceSound can pull from the same device.
    std::shared_ptr<host::HeadlessAudioDevice> audio_;
    // Moved on by ApplyDueEvents, TakeAnswer and NextDialogEvent, each of which takes the event in
    // front.
    size_t next_ = 0;                          // the next event of the input
    std::deque<const ReplayEvent*> answers_;   // given, not yet asked for
    int dialogWait_ = -1;                      // the frame since which a dialog event waits for its dialog
    uint32_t soundClock_ = 0;                  // the clock when the sound was last brought up to it
    uint32_t soundBacklog_ = 0;                // milliseconds not yet serviced
    uint64_t soundMs_ = 0, pulledFrames_ = 0;  // what the output has played
    // Two samples for each output frame; kept between calls so that its memory is used again.
    std::vector<int16_t> mixed_;
};

int ReplayBoxes::Show(const char* text, const char* caption, uint32_t flags) {
    // AnswerBox makes strings of both texts, which must not be done from null.
    return replay_.AnswerBox(text ? text : "", caption ? caption : "", flags);
}

int ReplayDialogs::Run(const host::DialogDescription& description, host::DialogProcedure& procedure,
                       host::DialogOwner owner) {
    // The record is written also when the procedure throws.
    struct Record {
        ReplayDialogs& dialogs;
        const host::DialogDescription& description;
        size_t index;
        int frame;
        // Also runs while an exception leaves Run, so the stack of open dialogs stays in step with
        // the calls.
        ~Record() {
            dialogs.open_.pop_back();
            // There may be no entry if the base class left before adding one; then nothing is
            // logged.
            if (index < dialogs.shown.size()) dialogs.replay_.LogDialog(frame, description, dialogs.shown[index]);
        }
    };
    // Must come before the Record, whose destructor takes this entry off again.
    open_.push_back({&description, replay_.FrameNumber()});
    // The size before the call is the index of the first entry added from here on.
    Record record{*this, description, shown.size(), replay_.FrameNumber()};
    return ScriptedDialogHost::Run(description, procedure, owner);
}

bool Replay::OpenLogs(std::string& error) {
    const std::string dir = options_.outDir + "/";
    // Stops at the first log that cannot be opened, so error holds that one's message. The
    // directory must already exist, as opening a file does not create it.
    return debugLog_.Open(dir + "debug.log", error) && boxesLog_.Open(dir + "boxes.log", error) &&
           soundLog_.Open(dir + "sound.log", error);
}

void Replay::Apply(const ReplayEvent& e) {
    switch (e.kind) {
        case ReplayEvent::Key:
            display_.Key(e.scanCode, e.down);
            break;
        case ReplayEvent::Press:
        case ReplayEvent::Release:
            // The pointer goes first, so that the button changes at the event's own point.
            display_.Pointer(e.x, e.y);
            display_.Button(e.button, e.kind == ReplayEvent::Press);
            break;
        case ReplayEvent::Move:
            display_.Pointer(e.x, e.y);
            break;
        case ReplayEvent::Wheel:
            display_.Wheel(e.value);
            break;
        case ReplayEvent::Menu:
            ChooseMenuItem(e);
            break;
        case ReplayEvent::Answer:
            // Only queued: the answer is used when a box asks for it, which may be many frames
            // later.
            answers_.push_back(&e);
            break;
        case ReplayEvent::Snap: {
            std::string error;
            if (!WriteSnap(display_.frameSurface, options_.outDir + "/" + e.text + ".png", error))
                Stop(kReplayFaultExit, "line " + std::to_string(e.line) + ": the snap was not written: " + error);
            break;
        }
        case ReplayEvent::Close:
            // Posted as a message, so the program itself decides what closing means.
            display_.Post(host::MsgClose);
            break;
        case ReplayEvent::Dialog:
            // Taken by the open dialog, never applied.
            break;
    }
}

// As the menu bar does: a grayed item, or any item while the bar is hidden,
// cannot be chosen; a command without an item goes to the window as it is.
void Replay::ChooseMenuItem(const ReplayEvent& e) {
    const auto item = display_.items.find(e.value);
    if (item != display_.items.end()) {
        if (!display_.IsMenuBarVisible(display_.Window())) {
            Note(e, "the menu bar is hidden: item " + std::to_string(e.value) + " is not chosen");
            return;
        }
        if (!item->second.enabled) {
            Note(e, "menu item " + std::to_string(e.value) + " is grayed: it is not chosen");
            return;
        }
    }
    // Reaches the program through its message queue. Events are applied just before the queue is
    // looked at.
    display_.Post(host::MsgCommand, static_cast<uint64_t>(e.value));
}

// A box takes the answers given so far in order; without one, the next line
// of the input answers it if it is an answer.
const ReplayEvent* Replay::TakeAnswer() {
    // First given, first used: after "answer yes" and "answer no", the first box gets yes.
    if (!answers_.empty()) {
        const ReplayEvent* a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // The frame of the line is not compared: a box at frame 5 takes "9 answer ok" if that is the
    // next line. Any other event in front is not skipped, and the box then has no answer.
    if (next_ < options_.events.size() && options_.events[next_].kind == ReplayEvent::Answer)
        return &options_.events[next_++];
    return nullptr;
}

// The answer for a box (or dialog) shown with these buttons, whose record
// so far is in the log's form; without a fitting one the run stops here.
int Replay::Answer(const std::string& record, const std::string& shown, uint32_t buttons) {
    const ReplayEvent* a = TakeAnswer();
    if (!a) {
        // Logged before Stop, which closes the logs and does not return; so a is not null below.
        boxesLog_.Write(record + "answer: none, the run stops\n\n");
        Stop(kReplayFaultExit, "frame " + Frame() + ": " + shown + " has no answer in " + options_.inputName);
    }
    if (!AnswerFits(a->value, buttons)) {
        boxesLog_.Write(record + "answer: " + AnswerName(a->value) + " is not a button, the run stops\n\n");
        Stop(kReplayFaultExit, options_.inputName + ": line " + std::to_string(a->line) + ": " + shown + " at frame " +
                                   Frame() + " has no button " + AnswerName(a->value));
    }
    return a->value;
}

int Replay::AnswerBox(const char* text, const char* caption, uint32_t flags) {
    // The default button is only recorded. It never stands in for a missing answer.
    const std::string record = "frame: " + Frame() + "\ncaption: " + LogText(caption) + "\ntext: " + LogText(text) +
                               "\nbuttons: " + ButtonsOf(flags) +
                               "\ndefault: " + AnswerName(host::DefaultAnswer(flags)) + "\n";
    const int answer =
        Answer(record, "the message box \"" + LogText(caption) + "\" (\"" + LogText(text) + "\")", flags);
    boxesLog_.Write(record + "answer: " + AnswerName(answer) + "\n\n");
    return answer;
}

// The open dialog takes the next line of the input when it is a dialog
// event; a dialog left without one stops the run.
bool Replay::NextDialogEvent() {
    // Called through refill, and hands over one event a call. As with answers, the frame is not
    // compared, so an open dialog takes its next line even if that names a later frame.
    if (next_ < options_.events.size() && options_.events[next_].kind == ReplayEvent::Dialog) {
        dialogs_.events.push_back(options_.events[next_++].dialog);
        // The wait is over; the next dialog event that has to wait starts its own count.
        dialogWait_ = -1;
        return true;
    }
    std::string shown = "the dialog";
    if (const ReplayDialogs::Open* open = dialogs_.Innermost()) {
        const std::string id = std::to_string(open->description->id);
        shown = "dialog " + id + " \"" + open->description->caption + "\"";
        boxesLog_.Write("frame: " + std::to_string(open->frame) + "\ndialog: " + id + " \"" +
                        open->description->caption + "\"\nresult: none, the run stops\n\n");
    }
    // Does not return, so the function has no false result: a dialog without events ends the run.
    Stop(kReplayFaultExit, "frame " + Frame() + ": " + shown + " has no more events in " + options_.inputName);
}

// Uses the caption and result kept by the dialog host, and the frame in which the dialog opened.
void Replay::LogDialog(int frame, const host::DialogDescription& description,
                       const host::ScriptedDialogHost::Shown& shown) {
    std::string record = "frame: " + std::to_string(frame) + "\ndialog: " + std::to_string(description.id) + " \"" +
                         LogText(shown.caption) + "\"\n";
    for (const std::string& line : shown.log) record += "  " + LogText(line) + "\n";
    record += "result: " + std::to_string(shown.result) + "\n\n";
    boxesLog_.Write(record);
}

void Replay::HearSound(const SoundEvent& e) {
    // One line for each sound event, such as "120 channel 3 stop". It is put together first and
    // written in one call, so that lines from different threads cannot mix.
    std::string line = Frame() + " channel " + std::to_string(e.channel) + " ";
    switch (e.kind) {
        case SoundEvent::Start:
            line += "start " + host::Utf8FromCp932(e.name) + " loop " + std::to_string(e.loop) + " volume " +
                    std::to_string(e.attenuation) + " pan " + std::to_string(e.pan);
            break;
        case SoundEvent::Stop:
            line += "stop";
            break;
        case SoundEvent::Volume:
            line += "volume " + std::to_string(e.attenuation);
            break;
    }
    soundLog_.Write(line + "\n");
}

// The output plays what the virtual clock says has passed, and the channels
// are serviced every kSoundServiceMs of it.
void Replay::ServiceSound() {
    const uint32_t now = clock_.Milliseconds();
    // Unsigned subtraction gives the right distance even when the millisecond count wraps round to
    // 0.
    soundBacklog_ += now - soundClock_;
    soundClock_ = now;
    const uint32_t rate = audio_ ? audio_->Format().samplesPerSec : 0;
    if (!IsSoundEnabled() || rate == 0) {
        // Time without sound is dropped; otherwise it would all be played at once when sound comes
        // on.
        soundBacklog_ = 0;
        return;
    }
    // What is left over is carried on: after 16 ms one pass runs and 6 ms remain, after another 16
    // ms two passes run and 2 ms remain.
    while (soundBacklog_ >= kSoundServiceMs) {
        soundBacklog_ -= kSoundServiceMs;
        soundMs_ += kSoundServiceMs;
        // Worked out from the total time rather than for each step, so rounding does not add up.
        // At 22050 frames a second the first 10 ms give 220 frames and the next 221, which is 441
        // for 20 ms.
        const uint64_t target = soundMs_ * rate / 1000;
        mixed_.resize(2 * static_cast<size_t>(target - pulledFrames_));
        audio_->Pull(mixed_.data(), static_cast<size_t>(target - pulledFrames_));
        pulledFrames_ = target;
        // Comes after the pull, so that the pass sees the channels as these 10 ms of output left
        // them.
        SoundServicePass();
    }
}

void Replay::FrameEnded() {
    // Goes before the frame limit, so that the sound of the last frame is still serviced and
    // logged.
    ServiceSound();
    if (options_.frameEnded) options_.frameEnded(display_.frames);
    // A limit of 0 or less means none. The caller's hook has already seen this frame when the run
    // stops here.
    if (options_.frameLimit > 0 && display_.frames >= options_.frameLimit)
        Stop(kReplayFrameLimitExit, "stopped at the frame limit of " + std::to_string(options_.frameLimit) + " frames");
}

// Only warns about input the program did not use; the exit code stays the program's own.
void Replay::ReportLeftovers() {
    if (next_ < options_.events.size()) {
        const ReplayEvent& e = options_.events[next_];
        std::fprintf(stderr,
                     "orvella-replay: %s: the program ended after frame %d; line %d (frame %d) and the lines after it "
                     "were not reached\n",
                     options_.inputName.c_str(), display_.frames, e.line, e.frame);
    }
    for (const ReplayEvent* a : answers_) Note(*a, "no message box asked for this answer");
}

// Returns the result of WinMain, or kReplayFaultExit when a log cannot be opened. Everything the
// program may ask for has to be in place before WinMain is called.
int Replay::Run() {
    std::string error;
    if (!OpenLogs(error)) {
        std::fprintf(stderr, "orvella-replay: %s\n", error.c_str());
        return kReplayFaultExit;
    }

    host::SetProgramDirectory(options_.programDir);
    // This and the other scoped objects live until Run returns and go in the reverse of their
    // order here.
    host::ScopedClock scopedClock(&clock_);
    host::ScopedDisplay scopedDisplay(&display_);
    host::ScopedMessageBoxHost scopedBoxes(&boxes_);
    host::ScopedDialogHost scopedDialogs(&dialogs_);
    // Asks for more events while a dialog is open, when ApplyDueEvents leaves dialog events alone.
    dialogs_.refill = [this] { return NextDialogEvent(); };
    host::ScopedDebugSink scopedDebug(&debugSink_);
    host::ScopedAudioDeviceFactory scopedAudio([this]() -> std::shared_ptr<host::AudioDevice> {
        // Kept in audio_ as well as returned, because ServiceSound has to pull the output itself.
        audio_ = std::make_shared<host::HeadlessAudioDevice>();
        return audio_;
    });
    SetSoundThreadStartForTesting(SoundThreadStart::Manual);
    SetSoundObserver([this](const SoundEvent& e) { HearSound(e); });
    display_.clock = &clock_;
    display_.frameStepMs = kReplayFrameMs;
    display_.beforePump = [this] { ApplyDueEvents(); };
    display_.frameEnded = [this] { FrameEnded(); };

    // The program's faces and their aliases, as the program itself installs them.
    const std::string aliases = host::ProgramDirectory() + "resources/fonts.conf";
    host::FreeTypeRasterizer& fonts = host::InstallFreeTypeRasterizer(aliases);
    // Missing fonts or aliases are reported, but the run goes on without them.
    if (!fonts.Ready())
        std::fprintf(stderr, "orvella-replay: no fonts: FreeType or fontconfig could not be started\n");
    else if (!fonts.AliasesLoaded())
        std::fprintf(stderr, "orvella-replay: %s: the font aliases could not be loaded\n", aliases.c_str());

    std::vector<std::string> args{host::ProgramDirectory() + "orvella"};
    args.insert(args.end(), options_.switches.begin(), options_.switches.end());
    std::vector<char*> argv;
    // Taken only after the last insertion, since a growing vector would move the strings and leave
    // these pointers behind. args must also outlive the call that uses them.
    for (std::string& a : args) argv.push_back(a.data());
    int result = 0;
    try {
        result = WinMain(JoinArguments(static_cast<int>(argv.size()), argv.data()));
    } catch (const std::exception& e) {
        // The frame is named because the exception itself does not tell how far the run had come.
        Stop(kReplayFaultExit, "frame " + Frame() + ": the program left with an exception: " + e.what());
    }
    // The observer captures this, so it is removed before the Replay object goes away.
    SetSoundObserver({});
    ReportLeftovers();
    CloseLogs();
    host::SetProgramDirectory("");
    return result;
}

}  // namespace

// Returns only if the program ends by itself or the logs cannot be opened; a fault or the frame
// limit ends the process instead.
int RunReplay(const ReplayOptions& options) {
    Replay replay(options);
    return replay.Run();
}
