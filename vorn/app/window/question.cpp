// question.cpp: a question the host asks in a window ("Save changes to draw.vpat before
// closing?") with a row of buttons, the first the default (Return) unless another is chosen,
// the last the one that cancels (Escape); a button is also picked by a click or by its first
// letter. It does not wait: the answer is handed over from the loop, and the rest of the
// program goes on. A module's choice_dialog asks the same way, with Cancel after its choices.
#include "vorn/app/window/window.h"

#include "vorn/graphics/graphics.h"

#include <cctype>
#include <memory>

namespace vorn {
namespace {

struct Question {
    Window *window = nullptr;  // null once the window is gone
    std::string text;
    std::vector<std::string> buttons;
    int answer = -1;  // the button picked; -1 while waiting
    int preselected = 0;  // the default
    std::function<void(int)> then;
};
std::unique_ptr<Question> g_question;

// The buttons' rectangles in the window, right-aligned under the question's line.
std::vector<vn_rect> button_rects(const Window &w, const Question &q) {
    std::vector<vn_rect> out(q.buttons.size());
    double x = w.width - kQuestionGap, top = w.bar + kQuestionTextHeight;
    for (size_t i = q.buttons.size(); i-- > 0;) {
        double bw = text_width(q.buttons[i], kLookTextSize) + 2 * kQuestionButtonPad;
        x -= bw;
        out[i] = vn_rect{x, top, bw, (double)kQuestionButtonHeight};
        x -= kQuestionGap;
    }
    return out;
}

void pick(int i) {
    if (g_question && g_question->answer < 0) {
        g_question->answer = i;
        if (g_question->window) g_question->window->dirty = true;
    }
}

}  // namespace

bool question_ask(Window &w, std::string text, std::vector<std::string> buttons, std::function<void(int)> then,
                  int preselected) {
    if (g_question || buttons.empty() || dialog_showing(w)) return false;
    if (preselected < 0 || preselected >= (int)buttons.size()) preselected = 0;
    g_question = std::make_unique<Question>();
    g_question->window = &w;
    g_question->text = std::move(text);
    g_question->buttons = std::move(buttons);
    g_question->then = std::move(then);
    g_question->preselected = preselected;
    window_raise(w);
    w.dirty = true;
    return true;
}

bool question_showing(const Window &w) { return g_question && g_question->window == &w; }

void question_draw(Window &w, cairo_t *cr) {
    const Question &q = *g_question;
    int top = w.bar;
    fill_rect(cr, kLookFrame, 0, top, w.width, kQuestionHeight + 1);
    fill_rect(cr, kLookPanel, 0, top, w.width, kQuestionHeight);
    auto rects = button_rects(w, q);
    draw_text(cr, q.text, kLookTextSize, 8, top + 2, kQuestionTextHeight - 2, kLookText);
    for (size_t i = 0; i < rects.size(); ++i) {
        const vn_rect &r = rects[i];
        bool first = (int)i == q.preselected;
        fill_rect(cr, kLookFrame, r.x, r.y, r.width, r.height);
        fill_rect(cr, first ? kLookLit : kLookWhite, r.x + 1, r.y + 1, r.width - 2, r.height - 2);
        draw_text(cr, q.buttons[i], kLookTextSize, r.x + kQuestionButtonPad, r.y, r.height, first ? kLookWhite : kLookText);
    }
}

void question_event(const SDL_Event &e) {
    if (!g_question || !g_question->window) return;
    Question &q = *g_question;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        auto rects = button_rects(*q.window, q);
        for (size_t i = 0; i < rects.size(); ++i) {
            const vn_rect &r = rects[i];
            if (e.button.x >= r.x && e.button.x < r.x + r.width && e.button.y >= r.y && e.button.y < r.y + r.height)
                return pick((int)i);
        }
        return;
    }
    if (e.type != SDL_KEYDOWN) return;
    SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return pick(q.preselected);
    if (k == SDLK_ESCAPE) return pick((int)q.buttons.size() - 1);
    for (size_t i = 0; i < q.buttons.size(); ++i)
        if (k < 128 && std::tolower(q.buttons[i][0]) == std::tolower((int)k)) return pick((int)i);
}

void question_cancel() {
    if (g_question) pick((int)g_question->buttons.size() - 1);
}

void question_window_gone(const Window &w) {
    if (!question_showing(w)) return;
    question_cancel();
    g_question->window = nullptr;
}

void question_settle() {
    if (!g_question || g_question->answer < 0) return;
    std::unique_ptr<Question> q = std::move(g_question);
    if (q->window) q->window->dirty = true;
    q->then(q->answer);
}

bool question_choose(const std::string &text, const std::vector<std::string> &choices, long preselect,
                     vn_object *asker, ChoiceAnswer answer) {
    // In the window of the object it asks for when that is on the screen, else the user's.
    Window *w = asker ? window_of_object(asker) : nullptr;
    if (!w || !w->shown) w = window_active();
    if (!w || !w->shown) return false;
    std::vector<std::string> buttons = choices;
    buttons.emplace_back("Cancel");
    const int count = (int)choices.size();
    return question_ask(*w, text, std::move(buttons), [count, answer = std::move(answer)](int i) {
        if (i < count) answer(i + 1);
    }, (int)preselect - 1);
}

}  // namespace vorn
