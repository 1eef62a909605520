// Choosing a preset in a host that keeps a lock around its state calls and takes the same
// lock when the plug-in asks it to restart (Ardour 7.3 does: its VST3 preset load waits
// forever when the restart comes from inside setComponentState). The built bundle must
// leave the restart until the host's call has returned, and the host must still learn
// the new values.
#include "common/ComponentState.h"
#include "common/DirectVst3.h"
#include "host/TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using tarnwell::test::DirectVst3;
using namespace tarnwell::test::state;

/** The host's side: one lock for the plug-in's state, held while a preset loads and
    taken again by restartComponent. */
class LockingHost final : public Steinberg::Vst::IComponentHandler
{
public:
    /** Loads a preset as the host does: component and controller under the lock. */
    void loadPreset (DirectVst3& plugin, const Bytes& bytes)
    {
        std::unique_lock lock (stateLock);
        holder = std::this_thread::get_id();
        plugin.restore (bytes);
        holder = std::thread::id();
    }

    /** Waits (bounded) for a restart that carries the given flags. */
    bool restartArrives (Steinberg::int32 wanted)
    {
        std::unique_lock lock (stateLock);
        return restarted.wait_for (lock, 5s, [&] { return (restartFlags & wanted) == wanted; });
    }

    bool deadlocked() const noexcept { return selfDeadlock; }

    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override
    {
        // The lock is not recursive: taken again by the thread that holds it, the host
        // would wait forever. Recorded instead of hanging the test.
        if (holder == std::this_thread::get_id())
        {
            selfDeadlock = true;
            return Steinberg::kResultOk;
        }

        std::unique_lock lock (stateLock);
        restartFlags |= flags;
        restarted.notify_all();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::Vst::IComponentHandler::iid)
            || Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::Vst::IComponentHandler*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::mutex stateLock;
    std::condition_variable restarted;
    std::atomic<std::thread::id> holder {};
    std::atomic<bool> selfDeadlock { false };
    Steinberg::int32 restartFlags = 0;
};
} // namespace

TEST (HostPresetLock, APresetLoadsUnderTheHostsLockAndTheHostLearnsTheNewValuesAfterwards)
{
    LockingHost host;
    DirectVst3 plugin { tarnwell::test::bundlePath().toStdString() };
    ASSERT_TRUE (plugin.ok());
    ASSERT_EQ (plugin.controller->setComponentHandler (&host), Steinberg::kResultOk);

    const auto before = plugin.normalisedValues();
    host.loadPreset (plugin, withTrailer (pluginBlock ({ "270", "3", "4321", "0", "12.34", "87.65", "3.21", "-7.5", "42.42", "9.99" }),
                                          bypassEntry (false)));

    EXPECT_FALSE (host.deadlocked()) << "restartComponent came from inside setComponentState";
    EXPECT_TRUE (host.restartArrives (Steinberg::Vst::kParamValuesChanged)) << "the host never learnt of the new values";
    EXPECT_NE (plugin.normalisedValues(), before);

    plugin.controller->setComponentHandler (nullptr);
}
