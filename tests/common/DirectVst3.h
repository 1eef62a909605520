#pragma once

// A bare VST3 host for the component state: it opens the built bundle's binary, creates
// the component and the controller from the factory, connects them as a host does, and
// hands state over through streams that behave the way real hosts' streams do (short
// reads, wrong sizes, failures half-way). Used by the host-level state tests and the
// wrapper-level state fuzzer, which need the wrapper's own stream handling in the path.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwell::test
{
/** How a stream hands its bytes over. The defaults describe a well-behaved host. */
struct StreamBehaviour
{
    bool sizeable = true;            // offers ISizeableStream (most hosts' memory streams do)
    int64_t sizeOffset = 0;          // reported size minus the real one
    int32_t bytesPerRead = 0;        // at most this many bytes a read (0: as many as asked)
    int64_t failAfter = -1;          // reads fail once this many bytes were given (-1: never)
    bool seekable = true;            // seek to the start succeeds
};

/** An IBStream (and ISizeableStream, if asked) over a byte vector. */
class TestStream final : public Steinberg::IBStream,
                         public Steinberg::ISizeableStream
{
public:
    TestStream (std::vector<uint8_t> bytesToGive, StreamBehaviour b)
        : bytes (std::move (bytesToGive)), behaviour (b) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        if (behaviour.sizeable && Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack; the counts only have to balance.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++refs; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --refs; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        if (buffer == nullptr || numBytes < 0)
            return Steinberg::kInvalidArgument;

        if (behaviour.failAfter >= 0 && position >= behaviour.failAfter)
            return Steinberg::kResultFalse;

        auto n = std::min<int64_t> (numBytes, (int64_t) bytes.size() - position);
        if (behaviour.bytesPerRead > 0)
            n = std::min<int64_t> (n, behaviour.bytesPerRead);
        if (behaviour.failAfter >= 0)
            n = std::min<int64_t> (n, behaviour.failAfter - position);
        n = std::max<int64_t> (n, 0);

        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        ++reads;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) n;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        if (! behaviour.seekable)
            return Steinberg::kResultFalse;

        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64_t) bytes.size();
        const auto target = base + pos;

        if (target < 0 || target > (int64_t) bytes.size())
            return Steinberg::kResultFalse;

        position = target;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (int64_t) bytes.size() + behaviour.sizeOffset;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

    int readCount() const noexcept { return reads; }

private:
    std::vector<uint8_t> bytes;
    StreamBehaviour behaviour;
    int64_t position = 0;
    int reads = 0;
    std::atomic<int> refs { 1 };
};

/** A stream that collects what the plug-in writes. */
class WriteStream final : public Steinberg::IBStream
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const auto* p = static_cast<const uint8_t*> (buffer);
        bytes.insert (bytes.end(), p, p + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64) bytes.size();
        return Steinberg::kResultOk;
    }

    std::vector<uint8_t> bytes;
};

/** The shared library inside a Tarnwell.vst3 bundle folder. */
inline std::string bundleBinary (const std::string& bundle)
{
    return bundle + "/Contents/x86_64-linux/Tarnwell.so";
}

/** The component and the controller of the bundle, created and connected as a host does. */
class DirectVst3
{
public:
    /** Opens the given Tarnwell.vst3 bundle folder. Check ok() afterwards. */
    explicit DirectVst3 (const std::string& bundle)
    {
        module = dlopen (bundleBinary (bundle).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return;

        using ModuleEntry = bool (*) (void*);
        if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry")))
            if (! entry (module))
                return;

        moduleExit = reinterpret_cast<ModuleExit> (dlsym (module, "ModuleExit"));

        using GetFactory = Steinberg::IPluginFactory* (*) ();
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        if (getFactory == nullptr || (factory = getFactory()) == nullptr)
            return;

        Steinberg::PClassInfo info {};
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                break;

        if (factory->createInstance (info.cid, Steinberg::Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != Steinberg::kResultOk
            || component == nullptr || component->initialize (nullptr) != Steinberg::kResultOk)
            return;

        Steinberg::TUID controllerId {};
        if (component->getControllerClassId (controllerId) != Steinberg::kResultOk
            || factory->createInstance (controllerId, Steinberg::Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != Steinberg::kResultOk
            || controller == nullptr || controller->initialize (nullptr) != Steinberg::kResultOk)
            return;

        component->queryInterface (Steinberg::Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Steinberg::Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;

        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        ready = true;
    }

    ~DirectVst3()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* p : { (Steinberg::FUnknown*) componentPoint, (Steinberg::FUnknown*) controllerPoint })
            if (p != nullptr)
                p->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        // As a host does before it lets the module go. The module itself stays loaded:
        // JUCE keeps process-wide state in it.
        if (moduleExit != nullptr)
            moduleExit();
    }

    bool ok() const noexcept { return ready; }

    /** What a host stores for the component. */
    std::vector<uint8_t> componentState()
    {
        WriteStream out;
        component->getState (&out);
        return out.bytes;
    }

    /** A host restoring a project: the component reads the stream, then the controller is
        told of the new component state. Returns the component's answer. */
    Steinberg::tresult restore (const std::vector<uint8_t>& bytes, StreamBehaviour behaviour = {})
    {
        TestStream forComponent (bytes, behaviour);
        const auto result = component->setState (&forComponent);

        TestStream forController (bytes, behaviour);
        controller->setComponentState (&forController);
        return result;
    }

    /** The controller's own state, which this plug-in does not use but a host still hands over. */
    Steinberg::tresult restoreController (const std::vector<uint8_t>& bytes, StreamBehaviour behaviour = {})
    {
        TestStream stream (bytes, behaviour);
        return controller->setState (&stream);
    }

    int parameterCount() { return controller->getParameterCount(); }

    Steinberg::Vst::ParamID parameterId (int index)
    {
        Steinberg::Vst::ParameterInfo info {};
        controller->getParameterInfo (index, info);
        return info.id;
    }

    /** Every parameter's normalised value as the controller reports it. */
    std::vector<double> normalisedValues()
    {
        std::vector<double> values;
        for (int i = 0; i < parameterCount(); ++i)
            values.push_back (controller->getParamNormalized (parameterId (i)));
        return values;
    }

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;

private:
    using ModuleExit = bool (*) ();

    void* module = nullptr;
    ModuleExit moduleExit = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    bool ready = false;
};
} // namespace tarnwell::test
