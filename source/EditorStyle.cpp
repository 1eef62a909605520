#include "EditorStyle.h"

#include <BinaryData.h>

namespace EditorStyle
{
// ARGB values, built without parsing text: paint asks for them every frame.
juce::Colour cyan() { return juce::Colour (0xff00d1ffu); }
juce::Colour grey() { return juce::Colour (0xff8a8a8au); }

namespace
{
    /** The typefaces, parsed on the first call only and shared by every editor of the process. */
    struct Typefaces
    {
        static juce::Typeface::Ptr load (const char* data, int size)
        {
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        }

        juce::Typeface::Ptr bold = load (BinaryData::temp_binary_data_0, BinaryData::temp_binary_data_0Size);
        juce::Typeface::Ptr regular = load (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size);
        juce::Typeface::Ptr horizontalLabels = load (BinaryData::temp_binary_data_1, BinaryData::temp_binary_data_1Size);
    };

    const Typefaces& typefaces()
    {
        static const Typefaces loaded;
        return loaded;
    }
} // namespace

juce::Font fontOf (Face face, float height)
{
    const auto& loaded = typefaces();
    juce::Font font { juce::FontOptions (face == Face::bold      ? loaded.bold
                                         : face == Face::regular ? loaded.regular
                                                                 : loaded.horizontalLabels) };
    font.setHeight (height);
    return font;
}
} // namespace EditorStyle
