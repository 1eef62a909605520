// What the labels show and accept: the handlers driven as a user drives them (mouse on
// the sliders, clicks and keys on the labels) through the window. The texts themselves
// are the parameter table's (ParametersTest).
#include "unit/EditorTestSupport.h"

#include <thread>

using namespace tarnwell::test;

namespace
{
/** Presses a slider where its value already is, so that the press itself changes nothing. */
juce::Point<float> valuePoint (EditorHarness& h, juce::Slider& slider)
{
    if (slider.isHorizontal())
        return h.ed().getLocalPoint (&slider, juce::Point<float> ((float) slider.getPositionOfValue (slider.getValue()), 7.5f));

    return h.centreOf (slider);
}

void setSync (EditorHarness& h, bool on) { setParameter (h.processor, speedSyncID, on ? 1.0f : 0.0f); }
} // namespace

//==============================================================================
TEST (EditorHandlers, PressingShowsTheReadOutAndReleasingTheName)
{
    EditorHarness h (true);

    const struct
    {
        const juce::String* id;
        float value;
        bool synced;
        const char* readOut;
        const char* name;
    } cases[] = {
        { &angleID, 45.0f, true, "45 deg", "ANGLE" },
        { &angleID, 0.0f, true, "0 deg", "ANGLE" },
        { &speedBpmID, 14.0f, true, "1/4 D", "SPEED" },
        { &speedFreeID, 999.0f, false, "999.00 ms", "SPEED" },
        { &speedFreeID, 1932.0f, false, "1.93 s", "SPEED" },
        { &volID, 0.0f, true, "0 %", "VOL" },
        { &volID, 50.0f, true, "50.00 %", "VOL" },
        { &pitchID, 12.34f, true, "12.34 %", "PITCH" },
        { &verbID, 100.0f, true, "100.00 %", "VERB" },
        { &inputID, 0.0f, true, "0 dB", "IN" },
        { &inputID, -0.01f, true, "-0.01 dB", "IN" },
        { &mixID, 0.0f, true, "0.00 %", "MIX" },
        { &mixID, 100.0f, true, "100.00 %", "MIX" },
        { &outputID, -3.5f, true, "-3.50 dB", "OUT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString() + " at " + std::to_string (c.value));
        setSync (h, c.synced);
        setParameter (h.processor, *c.id, c.value);
        auto& label = h.label (*c.id);
        label.setText (c.name, juce::dontSendNotification); // the speed labels follow host changes

        const auto where = valuePoint (h, h.slider (*c.id));
        h.press (where);
        EXPECT_EQ (label.getText(), c.readOut);
        h.release (where);
        EXPECT_EQ (label.getText(), c.name);
        EXPECT_NEAR (rawValue (h.processor, *c.id), c.value, 1.0e-4f); // the press changed nothing
    }
}

TEST (EditorHandlers, ReadOutFollowsADragAndTheWheelEndsOnTheName)
{
    EditorHarness h (true);
    setSync (h, false);
    setParameter (h.processor, speedFreeID, 999.0f);

    // Upwards in small steps until the free speed reaches 1000 ms: the read-out moves
    // from milliseconds to seconds on the way.
    auto& label = h.label (speedFreeID);
    const auto knob = h.centreOf (h.slider (speedFreeID));
    h.press (knob);
    EXPECT_EQ (label.getText(), "999.00 ms");

    for (int step = 1; step <= 100 && rawValue (h.processor, speedFreeID) < 1000.0f; ++step)
        h.dragTo (knob.translated (0.0f, -0.01f * (float) step));

    EXPECT_EQ (rawValue (h.processor, speedFreeID), 1000.0f);
    EXPECT_EQ (label.getText(), "1.00 s");
    h.release (knob);
    EXPECT_EQ (label.getText(), "SPEED");

    // A vol drag shows each new value while the button is held.
    const auto vol = h.centreOf (h.slider (volID));
    h.press (vol);
    h.dragTo (vol.translated (0.0f, -25.0f));
    EXPECT_EQ (h.label (volID).getText(), Parameters::valueText (Parameters::table[Parameters::vol], rawValue (h.processor, volID)));
    EXPECT_NE (h.label (volID).getText(), "50.00 %");
    h.release (vol.translated (0.0f, -25.0f));
    EXPECT_EQ (h.label (volID).getText(), "VOL");

    // A wheel step counts as a press and a release.
    h.wheel (h.centreOf (h.slider (angleID)), 0.5f);
    EXPECT_NE (rawValue (h.processor, angleID), 45.0f);
    EXPECT_EQ (h.label (angleID).getText(), "ANGLE");
}

TEST (EditorHandlers, HostAutomationUpdatesOnlyTheSpeedLabels)
{
    EditorHarness h (true);

    // Automation arrives on another thread; the attachments pass it on asynchronously.
    std::thread ([&h] {
        setParameter (h.processor, speedBpmID, 10.0f);
        setParameter (h.processor, angleID, 300.0f);
        setParameter (h.processor, volID, 10.0f);
    }).join();
    pump (50);

    EXPECT_EQ (h.slider (speedBpmID).getValue(), 10.0);
    EXPECT_EQ (h.label (speedBpmID).getText(), "1/8");
    EXPECT_EQ (h.slider (angleID).getValue(), 300.0);
    EXPECT_EQ (h.label (angleID).getText(), "ANGLE");
    EXPECT_EQ (h.label (volID).getText(), "VOL");

    // The free speed label follows too (it is hidden while tempo sync is on).
    setParameter (h.processor, speedFreeID, 250.0f);
    EXPECT_EQ (h.label (speedFreeID).getText(), "250.00 ms");
}

//==============================================================================
TEST (EditorHandlers, OpeningALabelPreFillsAndSelectsTheValue)
{
    EditorHarness h (true);
    setParameter (h.processor, inputID, -3.5f);

    const struct
    {
        const juce::String* id;
        bool synced;
        const char* preFill;
    } cases[] = { { &angleID, true, "45" },       { &speedBpmID, true, "1/2" }, { &speedFreeID, false, "1.00 s" },
                  { &volID, true, "50.00 %" },   { &inputID, true, "-3.50 dB" }, { &mixID, true, "100.00 %" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString());
        setSync (h, c.synced);
        auto* field = h.openLabel (*c.id);
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), c.preFill);
        EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, juce::String (c.preFill).length()));
        h.key (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (h.label (*c.id).getCurrentTextEditor(), nullptr);
    }
}

TEST (EditorHandlers, TypedValuesCommitOnReturn)
{
    // Each case starts from a fresh editor at the defaults (angle 45, speed "1/2" = 16,
    // free speed 1000 ms, vol 50).
    const struct
    {
        const juce::String* id;
        bool synced;
        const char* typed;
        float expectedValue;
        const char* labelAfter;
    } cases[] = {
        { &angleID, true, "30", 30.0f, "30 deg" },
        { &angleID, true, "400", 360.0f, "400 deg" },       // shows the number as typed, sets the clamped value
        { &angleID, true, "ANGLE", 45.0f, "ANGLE" },        // the name: nothing happens
        { &volID, true, "70", 70.0f, "VOL" },
        { &volID, true, "abc", 0.0f, "VOL" },               // no number: 0
        { &volID, true, "VOL", 50.0f, "VOL" },
        { &inputID, true, "-6 dB", -6.0f, "IN" },
        { &mixID, true, "25", 25.0f, "MIX" },
        { &speedBpmID, true, "1/4 D", 14.0f, "1/4 D" },
        { &speedBpmID, true, "1/4 d", 16.0f, "1/2" },       // letter case counts: unchanged, shows the current entry
        { &speedBpmID, true, "quarter", 16.0f, "1/2" },
        { &speedFreeID, false, "50", 200.0f, "50.00 ms" },  // clamped to 200 ms, shows what was typed
        { &speedFreeID, false, "750 ms", 750.0f, "750.00 ms" },
        { &speedFreeID, false, "2.5 s", 2500.0f, "2.50 s" },
        { &speedFreeID, false, "SPEED", 1000.0f, "SPEED" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString() + " <- " + c.typed);
        EditorHarness h (true);
        setSync (h, c.synced);

        ASSERT_NE (h.openLabel (*c.id), nullptr);
        h.type (c.typed); // replaces the selected pre-fill
        EXPECT_EQ (h.label (*c.id).getCurrentTextEditor()->getText(), c.typed);
        h.key (juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (h.label (*c.id).getCurrentTextEditor(), nullptr);
        EXPECT_NEAR (rawValue (h.processor, *c.id), c.expectedValue, 1.0e-3f);
        EXPECT_EQ (h.label (*c.id).getText(), c.labelAfter);
    }
}

TEST (EditorHandlers, EveryNoteValueTypedIsTaken)
{
    EditorHarness h (true);

    for (int index = 0; index < (int) Parameters::noteValues.size(); ++index)
    {
        const juce::String text (Parameters::noteValues[(size_t) index].text);
        SCOPED_TRACE (text);
        setParameter (h.processor, speedBpmID, index == 16 ? 0.0f : 16.0f);

        ASSERT_NE (h.openLabel (speedBpmID), nullptr);
        h.type (text);
        h.key (juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (rawValue (h.processor, speedBpmID), (float) index);
        EXPECT_EQ (h.label (speedBpmID).getText(), text);
    }
}

TEST (EditorHandlers, EscapeChangesNothing)
{
    for (const auto* id : { &angleID, &speedFreeID, &volID })
    {
        SCOPED_TRACE (id->toStdString());
        EditorHarness h (true);
        setSync (h, false);
        const auto name = h.label (*id).getText();
        const auto before = rawValue (h.processor, *id);

        ASSERT_NE (h.openLabel (*id), nullptr);
        h.type ("99");
        h.key (juce::KeyPress (juce::KeyPress::escapeKey));

        EXPECT_EQ (h.label (*id).getCurrentTextEditor(), nullptr);
        EXPECT_EQ (rawValue (h.processor, *id), before);
        EXPECT_EQ (h.label (*id).getText(), name);
    }
}

TEST (EditorHandlers, ClickingElsewhereCommitsThePreFillWhichKeepsEveryValue)
{
    EditorHarness h (true);
    setParameter (h.processor, pitchID, 12.34f);
    setParameter (h.processor, inputID, -0.01f);
    setParameter (h.processor, outputID, 0.0f);
    setParameter (h.processor, mixID, 0.0f);

    const struct
    {
        const juce::String* id;
        const char* labelAfter;
    } cases[] = { { &volID, "VOL" },     { &pitchID, "PITCH" }, { &verbID, "VERB" },    { &inputID, "IN" },
                  { &mixID, "MIX" },     { &outputID, "OUT" },  { &angleID, "45 deg" }, { &speedBpmID, "1/2" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id->toStdString());
        const auto before = rawValue (h.processor, *c.id);
        ASSERT_NE (h.openLabel (*c.id), nullptr);

        h.click ({ 400.0f, 60.0f }); // the window's header, no control there
        pump (20);

        EXPECT_EQ (h.label (*c.id).getCurrentTextEditor(), nullptr);
        EXPECT_EQ (rawValue (h.processor, *c.id), before);
        EXPECT_EQ (h.label (*c.id).getText(), c.labelAfter);
    }
}

TEST (EditorHandlers, FreeSpeedInSecondsSurvivesAnUnchangedCommit)
{
    // 1500 ms pre-fills as "1.50 s"; committing that text as it stands keeps 1500 ms.
    EditorHarness h (true);
    setSync (h, false);
    setParameter (h.processor, speedFreeID, 1500.0f);

    auto* field = h.openLabel (speedFreeID);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "1.50 s");
    h.key (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (rawValue (h.processor, speedFreeID), 1500.0f);
    EXPECT_EQ (h.label (speedFreeID).getText(), "1.50 s");
}

TEST (EditorHandlers, SpeedChangeWhileItsLabelIsEditedDropsTheTypedText)
{
    EditorHarness h (true);
    ASSERT_NE (h.openLabel (speedBpmID), nullptr);
    h.type ("1/4");

    setParameter (h.processor, speedBpmID, 10.0f); // as the host would

    EXPECT_EQ (h.label (speedBpmID).getCurrentTextEditor(), nullptr);
    EXPECT_EQ (rawValue (h.processor, speedBpmID), 10.0f);
    EXPECT_EQ (h.label (speedBpmID).getText(), "1/8");
}
