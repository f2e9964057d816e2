// x11clipboard.cpp: the CLIPBOARD selection served and read on a display connection of the
// host's own, on a thread that alone touches it. A text larger than one request travels in
// pieces (the INCR transfer of selections): the owner answers with the total size, then writes
// one piece each time the receiver deletes the last, and an empty piece at the end.
//
// Index of this file:
// [SECTION] State
// [SECTION] Serving what we copied
// [SECTION] Reading what another program holds
// [SECTION] The thread
// [SECTION] The calls
#include "vorn/app/window/x11clipboard.h"

#ifdef VORN_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace vorn {
namespace {

// [SECTION] State

using Clock = std::chrono::steady_clock;
using Text = std::shared_ptr<const std::string>;

// A transfer that stands still this long is given up: the other program quit, or stopped
// serving, in the middle of it.
constexpr auto kStall = std::chrono::seconds(5);
// The longest a caller waits for the display to answer at all.
constexpr auto kAnswer = std::chrono::seconds(10);

// A text sent in pieces to a program that asked for it.
struct Outgoing {
    ::Window requestor;
    Atom property;
    Atom type;
    Text text;
    size_t sent = 0;
    Clock::time_point last;
};

class Selection {
  public:
    bool start();
    void stop();
    bool set(const std::string &text, std::string &why);
    bool get(std::string &out, std::string &why);

  private:
    void run();
    void wake();
    void take_ownership();
    void on_request(const XSelectionRequestEvent &r);
    void on_property(const XPropertyEvent &p);
    void on_clear();
    void send_piece(Outgoing &o);
    void drop_stalled(Clock::time_point now);
    void begin_read();
    void convert(Atom type);
    void on_notify(const XSelectionEvent &s);
    bool read_property(Atom *type, std::string &bytes);
    void finish_read(bool ok, std::string text, const char *why);

    // The thread's alone.
    Display *d_ = nullptr;
    ::Window win_ = 0;
    Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, plain_utf8_ = 0, plain_ = 0, incr_ = 0,
         prop_ = 0;
    size_t piece_ = 0;                  // the largest piece one request carries
    std::vector<Outgoing> out_;
    enum { kIdle, kConverting, kPieces } reading_ = kIdle;
    Atom asked_ = 0;                    // the type the reading asked for
    std::string got_;                   // the pieces read so far
    Clock::time_point read_last_;

    int wake_[2] = {-1, -1};
    std::thread thread_;

    // Shared with the callers, under m_.
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    Text owned_;                        // what the selection holds while it is ours
    unsigned set_asked_ = 0, set_done_ = 0;
    bool set_ok_ = false;
    unsigned get_asked_ = 0, get_done_ = 0;
    bool get_ok_ = false;
    std::string get_text_, why_;
};

// [SECTION] Serving what we copied

// Answers one request while the selection is ours: the list of types, or the text in one
// property, or (when larger than one request) its size under INCR and then piece by piece.
void Selection::on_request(const XSelectionRequestEvent &r) {
    XSelectionEvent n{};
    n.type = SelectionNotify;
    n.display = d_;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.time = r.time;
    n.property = None;
    Atom prop = r.property == None ? r.target : r.property;  // as old programs ask
    Text t;
    {
        std::lock_guard<std::mutex> lk(m_);
        t = owned_;
    }
    bool text_type = r.target == utf8_ || r.target == XA_STRING || r.target == text_ ||
                     r.target == plain_utf8_ || r.target == plain_;
    if (r.selection == clipboard_ && t) {
        if (r.target == targets_) {
            Atom list[] = {targets_, utf8_, XA_STRING, text_, plain_utf8_, plain_};
            XChangeProperty(d_, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(list), (int)(sizeof list / sizeof list[0]));
            n.property = prop;
        } else if (text_type) {
            // The text is digits, signs and white space: the same bytes in every text type.
            Atom type = r.target == text_ ? utf8_ : r.target;
            if (t->size() <= piece_) {
                XChangeProperty(d_, r.requestor, prop, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(t->data()), (int)t->size());
            } else {
                XSelectInput(d_, r.requestor, PropertyChangeMask);
                long total = (long)std::min<size_t>(t->size(), 0x7fffffff);
                XChangeProperty(d_, r.requestor, prop, incr_, 32, PropModeReplace,
                                reinterpret_cast<unsigned char *>(&total), 1);
                out_.push_back({r.requestor, prop, type, t, 0, Clock::now()});
            }
            n.property = prop;
        }
    }
    XSendEvent(d_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&n));
}

// The receiver deleted the last piece: the next one, or the empty piece that ends the text.
void Selection::send_piece(Outgoing &o) {
    size_t n = std::min(o.text->size() - o.sent, piece_);
    XChangeProperty(d_, o.requestor, o.property, o.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(o.text->data() + o.sent), (int)n);
    o.sent += n;
    o.last = Clock::now();
    if (n == 0) o.text.reset();  // the end is written: the transfer is over
}

void Selection::on_property(const XPropertyEvent &p) {
    if (p.window == win_) {
        if (p.atom != prop_ || p.state != PropertyNewValue || reading_ != kPieces) return;
        std::string piece;
        Atom type = None;
        if (!read_property(&type, piece)) return finish_read(false, {}, "the text could not be read");
        read_last_ = Clock::now();
        if (piece.empty()) return finish_read(true, std::move(got_), nullptr);
        got_ += piece;
        return;
    }
    if (p.state != PropertyDelete) return;
    for (size_t i = 0; i < out_.size(); ++i) {
        Outgoing &o = out_[i];
        if (o.requestor != p.window || o.property != p.atom) continue;
        send_piece(o);
        if (!o.text) {
            ::Window w = o.requestor;
            out_.erase(out_.begin() + (long)i);
            bool more = std::any_of(out_.begin(), out_.end(), [w](const Outgoing &x) { return x.requestor == w; });
            if (!more) XSelectInput(d_, w, NoEventMask);
        }
        return;
    }
}

void Selection::drop_stalled(Clock::time_point now) {
    out_.erase(std::remove_if(out_.begin(), out_.end(),
                              [now](const Outgoing &o) { return now - o.last > kStall; }),
               out_.end());
}

// Another program took the selection: ours is no longer what a paste gets.
void Selection::on_clear() {
    if (XGetSelectionOwner(d_, clipboard_) == win_) return;  // taken back since
    std::lock_guard<std::mutex> lk(m_);
    owned_.reset();
}

void Selection::take_ownership() {
    XSetSelectionOwner(d_, clipboard_, win_, CurrentTime);
    bool ok = XGetSelectionOwner(d_, clipboard_) == win_;
    std::lock_guard<std::mutex> lk(m_);
    set_ok_ = ok;
    if (!ok) {
        owned_.reset();
        why_ = "the display gave the clipboard to another program";
    }
    set_done_ = set_asked_;
    cv_.notify_all();
}

// [SECTION] Reading what another program holds

void Selection::begin_read() {
    ::Window owner = XGetSelectionOwner(d_, clipboard_);
    if (owner == None) return finish_read(true, {}, nullptr);
    if (owner == win_) {
        std::string mine;
        {
            std::lock_guard<std::mutex> lk(m_);
            if (owned_) mine = *owned_;
        }
        return finish_read(true, std::move(mine), nullptr);
    }
    convert(utf8_);
}

void Selection::convert(Atom type) {
    XDeleteProperty(d_, win_, prop_);
    XConvertSelection(d_, clipboard_, type, prop_, win_, CurrentTime);
    asked_ = type;
    reading_ = kConverting;
    got_.clear();
    read_last_ = Clock::now();
}

// Reads the whole property and deletes it (which asks an incremental owner for the next piece).
bool Selection::read_property(Atom *type, std::string &bytes) {
    bytes.clear();
    long offset = 0;  // in 32-bit units, as the request counts
    for (;;) {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d_, win_, prop_, offset, 0x1fffffff, False, AnyPropertyType, &actual, &format,
                               &items, &after, &data) != Success)
            return false;
        *type = actual;
        if (format == 8 && data) bytes.append(reinterpret_cast<const char *>(data), items);
        if (data) XFree(data);
        if (after == 0 || format != 8) break;
        offset += (long)(items / 4);
    }
    XDeleteProperty(d_, win_, prop_);
    return true;
}

void Selection::on_notify(const XSelectionEvent &s) {
    if (reading_ != kConverting || s.requestor != win_ || s.selection != clipboard_) return;
    if (s.property == None) {
        // The owner has no UTF-8: ask for the plain string, then give up (no text to paste).
        if (asked_ == utf8_) return convert(XA_STRING);
        return finish_read(true, {}, nullptr);
    }
    Atom type = None;
    std::string bytes;
    if (!read_property(&type, bytes)) return finish_read(false, {}, "the text could not be read");
    if (type == incr_) {
        reading_ = kPieces;  // deleting the property asked for the first piece
        read_last_ = Clock::now();
        return;
    }
    finish_read(true, std::move(bytes), nullptr);
}

void Selection::finish_read(bool ok, std::string text, const char *why) {
    reading_ = kIdle;
    got_.clear();
    got_.shrink_to_fit();
    std::lock_guard<std::mutex> lk(m_);
    get_ok_ = ok;
    get_text_ = ok ? std::move(text) : std::string();
    if (!ok) why_ = why;
    get_done_ = get_asked_;
    cv_.notify_all();
}

// [SECTION] The thread

void Selection::wake() {
    char c = 0;
    while (write(wake_[1], &c, 1) < 0 && errno == EINTR) {
    }
}

void Selection::run() {
    int xfd = ConnectionNumber(d_);
    for (;;) {
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            switch (e.type) {
            case SelectionRequest: on_request(e.xselectionrequest); break;
            case SelectionClear: on_clear(); break;
            case SelectionNotify: on_notify(e.xselection); break;
            case PropertyNotify: on_property(e.xproperty); break;
            default: break;
            }
        }
        bool do_set, do_get;
        {
            std::lock_guard<std::mutex> lk(m_);
            if (stop_) return;
            do_set = set_asked_ != set_done_;
            do_get = get_asked_ != get_done_ && reading_ == kIdle;
        }
        if (do_set) take_ownership();
        if (do_get) begin_read();
        Clock::time_point now = Clock::now();
        drop_stalled(now);
        if (reading_ != kIdle && now - read_last_ > kStall)
            finish_read(false, {}, "the program that holds the clipboard stopped sending its text");
        XFlush(d_);
        if (XPending(d_)) continue;
        bool waiting = reading_ != kIdle || !out_.empty();
        pollfd p[2] = {{xfd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(p, 2, waiting ? 250 : -1) < 0 && errno != EINTR) return;
        if (p[1].revents) {
            char buf[64];
            while (read(wake_[0], buf, sizeof buf) < 0 && errno == EINTR) {
            }
        }
    }
}

bool Selection::start() {
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display || !(d_ = XOpenDisplay(nullptr))) return false;
    win_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d_, win_, PropertyChangeMask);
    clipboard_ = XInternAtom(d_, "CLIPBOARD", False);
    targets_ = XInternAtom(d_, "TARGETS", False);
    utf8_ = XInternAtom(d_, "UTF8_STRING", False);
    text_ = XInternAtom(d_, "TEXT", False);
    plain_utf8_ = XInternAtom(d_, "text/plain;charset=utf-8", False);
    plain_ = XInternAtom(d_, "text/plain", False);
    incr_ = XInternAtom(d_, "INCR", False);
    prop_ = XInternAtom(d_, "VORN_CLIPBOARD", False);
    // One request's room in bytes, less the request's own header, within sensible bounds.
    long room = XMaxRequestSize(d_) * 4 - 1024;
    piece_ = (size_t)std::clamp(room, 4096L, 1L << 20);
    XFlush(d_);
    if (pipe(wake_) != 0) {
        XDestroyWindow(d_, win_);
        XCloseDisplay(d_);
        d_ = nullptr;
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void Selection::stop() {
    if (!d_) return;
    {
        std::lock_guard<std::mutex> lk(m_);
        stop_ = true;
    }
    wake();
    thread_.join();
    close(wake_[0]);
    close(wake_[1]);
    XDestroyWindow(d_, win_);
    XCloseDisplay(d_);
    d_ = nullptr;
}

bool Selection::set(const std::string &text, std::string &why) {
    std::unique_lock<std::mutex> lk(m_);
    owned_ = std::make_shared<const std::string>(text);
    unsigned ticket = ++set_asked_;
    lk.unlock();
    wake();
    lk.lock();
    if (!cv_.wait_for(lk, kAnswer, [&] { return set_done_ - ticket < 0x80000000u; })) {
        owned_.reset();
        why = "the display did not answer";
        return false;
    }
    if (!set_ok_) why = why_;
    return set_ok_;
}

bool Selection::get(std::string &out, std::string &why) {
    out.clear();
    std::unique_lock<std::mutex> lk(m_);
    if (owned_) {
        out = *owned_;
        return true;
    }
    unsigned ticket = ++get_asked_;
    lk.unlock();
    wake();
    lk.lock();
    // The reading ends by itself when the other program stalls; the bound is for a display
    // that never answers.
    auto answered = [&] { return get_done_ - ticket < 0x80000000u; };
    if (!cv_.wait_for(lk, std::chrono::minutes(2), answered)) {
        why = "the display did not answer";
        return false;
    }
    if (!get_ok_) {
        why = why_;
        return false;
    }
    out = std::move(get_text_);
    get_text_.clear();
    return true;
}

// Made at the first start and never destroyed: a run that ends without stopping it must not
// meet the thread in a destructor at exit.
Selection *g_selection = nullptr;
bool g_started = false;

}  // namespace

// [SECTION] The calls

bool x11clipboard_start() {
    if (!g_selection) g_selection = new Selection;
    if (!g_started) g_started = g_selection->start();
    return g_started;
}

void x11clipboard_stop() {
    if (g_started) g_selection->stop();
    g_started = false;
}

bool x11clipboard_set(const std::string &text, std::string &why) {
    if (!g_started) {
        why = "no display";
        return false;
    }
    return g_selection->set(text, why);
}

bool x11clipboard_get(std::string &out, std::string &why) {
    out.clear();
    if (!g_started) {
        why = "no display";
        return false;
    }
    return g_selection->get(out, why);
}

}  // namespace vorn

#else  // a front end without X: no selection of its own

namespace vorn {
bool x11clipboard_start() { return false; }
void x11clipboard_stop() {}
bool x11clipboard_set(const std::string &, std::string &why) {
    why = "no display";
    return false;
}
bool x11clipboard_get(std::string &out, std::string &why) {
    out.clear();
    why = "no display";
    return false;
}
}  // namespace vorn

#endif
