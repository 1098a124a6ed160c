// A one-line text field.
#pragma once

#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

#include <string>

namespace tv {

class Text;
class Graphic;

// Takes the focus when clicked and loses it when the pointer is pressed anywhere else or a '\n' is
// typed; losing the focus so runs onEndEdit with the text. A field that is hidden or destroyed while
// focused loses the focus without onEndEdit. While focused it takes the text the backend
// or the headless runner pushes as InputEvent::Kind::Text ('\b' erases the last character). Lengths
// are counted in characters (UTF-8 code points), so a limit of 20 admits 20 Hangul syllables.
// textComponent shows the text; placeholder shows while the text is empty.
class InputField : public Selectable {
public:
    // 0 for no limit.
    int characterLimit = 0;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    InputField() = default;
    InputField(const InputField& other)
        : Selectable(other), characterLimit(other.characterLimit), onValueChanged(other.onValueChanged),
          onEndEdit(other.onEndEdit), text_(other.text_) {}

    const std::string& text() const { return text_; }
    // Cut to characterLimit; runs onValueChanged when the text changes.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);

    void SetTextComponent(Text* label);
    void SetPlaceholder(Graphic* placeholder);
    Text* textComponent() const;
    Graphic* placeholder() const;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends the edit: onEndEdit runs if the field was focused.
    void DeactivateInputField();
    // Applies typed text as a focused field does.
    void AppendTyped(const std::string& typed);

    // Number of UTF-8 code points in s.
    static int CharacterCount(const std::string& s);

protected:
    void OnPointerClick() override;
    void OnLive() override;
    void OnUnlive() override;

private:
    void Show();
    std::string Limited(std::string text) const;

    std::string text_;
    Text* label_ = nullptr;
    ObjectId labelObject_{};
    Graphic* placeholder_ = nullptr;
    ObjectId placeholderObject_{};
    bool focused_ = false;
};

} // namespace tv
