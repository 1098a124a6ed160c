/*
 * Edits a line of UTF-8 text and mirrors it into a label and a placeholder. Typed text and text
 * set by code both pass through Limited before being stored, then Show refreshes the visuals, and
 * change listeners run last so they see the finished state. Focus is recorded both in focused_ and
 * in the UISystem, so gaining or losing it updates the two together.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace tv {

namespace {
// UTF-8 continuation bytes have the bit form 10xxxxxx, so keeping the top two bits yields 0x80 for
// them and for no other byte.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

int InputField::CharacterCount(const std::string& s) {
    int n = 0;
    for (char c : s) {
        n += IsContinuation(c) ? 0 : 1;
    }
    return n;
}

std::string InputField::Limited(std::string text) const {
    if (characterLimit <= 0) {
        return text;
    }
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // n counts the characters before this one, so the cut lands on a lead byte and splits no
        // character: with a limit of 2, "aéb" is cut at i = 3, keeping both bytes of "é".
        if (!IsContinuation(text[i]) && n++ == characterLimit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

void InputField::SetText(std::string text) {
    text = Limited(std::move(text));
    // Compared after limiting, so input that is cut back to the present text notifies nobody.
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
    text_ = Limited(std::move(text));
    Show();
}

void InputField::SetTextComponent(Text* label) {
    label_ = label;
    // The id is kept beside the raw pointer so that textComponent can tell when the label's object
    // has gone without touching the pointer.
    labelObject_ = label && label->gameObject() ? label->gameObject()->id() : ObjectId{};
    Show();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    placeholderObject_ =
        placeholder && placeholder->gameObject() ? placeholder->gameObject()->id() : ObjectId{};
    Show();
}

Text* InputField::textComponent() const {
    return label_ && ObjectRegistry::Alive(labelObject_) ? label_ : nullptr;
}

Graphic* InputField::placeholder() const {
    return placeholder_ && ObjectRegistry::Alive(placeholderObject_) ? placeholder_ : nullptr;
}

void InputField::Show() {
    if (Text* label = textComponent()) {
        label->text = text_;
    }
    if (Graphic* p = placeholder()) {
        p->SetEnabled(text_.empty());
    }
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) {
        return;
    }
    focused_ = true;
    gameObject()->scene().GetSystem<UISystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    // Cleared before calling out, so a nested call from a listener returns at the check above and
    // onEndEdit runs once per edit.
    focused_ = false;
    if (gameObject()) {
        if (auto* ui = gameObject()->scene().FindSystem<UISystem>()) {
            ui->ClearFocus(this);
        }
    }
    onEndEdit.Invoke(text_);
}

void InputField::AppendTyped(const std::string& typed) {
    std::string edited = text_;
    bool submit = false;
    bool dropping = false; // a character past the limit is dropped whole, continuation bytes included
    for (char c : typed) {
        if (IsContinuation(c)) {
            if (!dropping && !edited.empty()) {
                edited.push_back(c);
            }
            continue;
        }
        dropping = false;
        if (c == '\b') {
            // Erases a whole character: trailing continuation bytes go first, then the lead byte
            // below.
            while (!edited.empty() && IsContinuation(edited.back())) {
                edited.pop_back();
            }
            if (!edited.empty()) {
                edited.pop_back();
            }
        } else if (c == '\n' || c == '\r') {
            submit = true;
            break;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            dropping = true; // other control characters are not text
        } else if (characterLimit > 0 && CharacterCount(edited) >= characterLimit) {
            dropping = true;
        } else {
            edited.push_back(c);
        }
    }
    // Stored before the submit, so onValueChanged comes ahead of onEndEdit and both see the final
    // text; input after the line break is discarded.
    SetText(std::move(edited));
    if (submit) {
        DeactivateInputField();
    }
}

void InputField::OnPointerClick() {
    ActivateInputField();
}

void InputField::OnLive() {
    Show();
}

void InputField::OnUnlive() {
    Selectable::OnUnlive();
    // A field that goes away drops its focus quietly: hiding a panel or ending the scene submits nothing.
    if (focused_) {
        focused_ = false;
        if (auto* ui = gameObject()->scene().FindSystem<UISystem>()) {
            ui->ClearFocus(this);
        }
    }
}

} // namespace tv
