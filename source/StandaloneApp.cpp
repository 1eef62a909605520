// The standalone app: JUCE's plug-in window and audio settings around the processor,
// plus one thing JUCE's own app does not do: when no audio device can be opened (no JACK
// server, no usable ALSA device) the window still opens and says so, instead of running
// silently.

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/detail/juce_CreatePluginFilter.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>

namespace
{
class TarnwellStandaloneApp final : public juce::JUCEApplication
{
public:
    TarnwellStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    //==============================================================================
    void initialise (const juce::String&) override
    {
        auto holder = std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false);
        const auto* device = holder->deviceManager.getCurrentAudioDevice();

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::fprintf (stderr, "Tarnwell: no display to open the window on\n");
            quit();
            return;
        }

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            std::move (holder));
        mainWindow->setVisible (true);

        if (device == nullptr)
            reportNoAudioDevice();
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // An open settings dialog or message box is closed first; quitting under it
        // would leave JUCE waiting on it at exit.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        else
            quit();
    }

private:
    void reportNoAudioDevice()
    {
        static constexpr auto message =
            "No audio device could be opened: start a JACK server, or connect a sound card that ALSA can use, "
            "then choose it under Options > Audio/MIDI Settings. Until then Tarnwell runs but plays nothing.";
        std::fprintf (stderr, "Tarnwell: %s\n", message);

        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("Tarnwell: no audio device")
                                          .withMessage (message)
                                          .withButton ("OK")
                                          .withAssociatedComponent (mainWindow.get()),
                                      // A callback keeps the box asynchronous; without one JUCE
                                      // would run it in a modal loop of its own.
                                      juce::ModalCallbackFunction::create ([] (int) {}));
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

// JUCE's standalone wrapper asks for the app through this function.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new TarnwellStandaloneApp();
}
