/*
 * Drives a text input field with queued taps and typed text, then checks its text, focus,
 * placeholder and notifications. The fixture's listeners append to two lists, so a test can check
 * both what was reported and how often. Typed text takes effect only when the next frame runs, and
 * only while the field has the focus.
 */
#include "platform/ui/InputField.h"

#include "UITestScene.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

class InputFieldTest : public UITestScene {
protected:
    void SetUp() override {
        UITestScene::SetUp();
        // The box is centred on the screen and covers x 240 to 840 and y 910 to 1010, so a tap at
        // 540, 960 lands in it and one at 100, 100 does not.
        Image* box = Panel("InputField", {0, 0}, {600, 100});
        field = box->gameObject()->AddComponent<InputField>();
        label = Node("Text", {}, {600, 100}, &box->transform())->gameObject()->AddComponent<Text>();
        placeholder =
            Node("Placeholder", {}, {600, 100}, &box->transform())->gameObject()->AddComponent<Text>();
        placeholder->text = "Nickname";
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(InputFieldTest, ClickFocusesTypingEditsAndEnterEndsTheEdit) {
    Type("lost"); // nobody has the focus yet
    Frame();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());

    Tap({540, 960});
    ASSERT_TRUE(field->isFocused());
    Type("abx");
    Frame();
    // The backspace removes the x before c is added: abx, ab, abc. The listener hears one change
    // for the whole piece of text, so ab is not reported.
    Type("\bc");
    Frame();
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(label->text, "abc");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"abx", "abc"}));
    EXPECT_TRUE(ends.empty());

    // The line break ends the edit after d, and the characters behind it are dropped.
    Type("d\nignored");
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abcd"}));
    EXPECT_EQ(field->text(), "abcd");

    // Pressing elsewhere also ends the edit; the press itself goes on to the play field.
    Tap({540, 960});
    Type("e");
    Frame();
    Tap({100, 100});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"abcd", "abcde"}));

    // Hidden while focused: the focus goes, nothing is submitted, and typing goes nowhere.
    Tap({540, 960});
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ui().focusedField(), nullptr);
    field->gameObject()->SetActive(true);
    // Showing the field again does not give the focus back, so this letter is lost.
    Type("f");
    Frame();
    EXPECT_EQ(field->text(), "abcde");
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 4;
    Tap({540, 960});
    Type("\xEC\x84\xB1\xEB\xAC\xB8"
         "ab"); // two Hangul syllables and two letters: exactly four
    Frame();
    Type("\xEA\xB0\x80z");
    Frame();
    EXPECT_EQ(field->text(), "\xEC\x84\xB1\xEB\xAC\xB8"
                             "ab");
    // The text is 3 + 3 + 1 + 1 = 8 bytes long but counts as 4 characters.
    EXPECT_EQ(InputField::CharacterCount(field->text()), 4);
    // Three backspaces take b, a and then all three bytes of the second syllable, never part of
    // one.
    Type("\b\b\b");
    Frame();
    EXPECT_EQ(field->text(), "\xEC\x84\xB1");

    field->SetText("abcdefg"); // set from code: cut to the limit too
    EXPECT_EQ(field->text(), "abcd");
    // The text is emptied without a report, so the last recorded change is still abcd, yet the
    // placeholder returns.
    field->SetTextWithoutNotify("");
    EXPECT_EQ(changes.back(), "abcd");
    EXPECT_TRUE(placeholder->enabled());
}

} // namespace
} // namespace tv
