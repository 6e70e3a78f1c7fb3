#include "engine/audio/OpenALDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace ovalon {

namespace {

// Beyond this, the output's place in a clip is pulled back to the game's (a long frame, a hitch).
constexpr float kMaxDriftSeconds = 0.25f;

struct Slot {
  ALuint source = 0;
  uint64_t key = 0;  // 0: free
  uint32_t serial = 0;
  uint64_t clipId = 0;
  uint32_t clipVersion = 0;
  ALuint buffer = 0;
  bool touched = false;
  Vector3 position;
};

Slot EmptySlot(ALuint source) {
  Slot slot;
  slot.source = source;
  return slot;
}

struct Buffer {
  uint64_t clipId = 0;
  uint32_t version = 0;
  ALuint buffer = 0;
  std::weak_ptr<const AudioClip> owner;
};

// Our listener space is left-handed (z ahead); OpenAL's is right-handed with the listener facing -z.
Vector3 ToOpenAL(Vector3 v) { return {v.x, v.y, -v.z}; }

Vector3 PlaceVoice(const AudioVoice& v) {
  if (!(v.pan > 0.0f)) return Vector3::zero();
  // Partial placement keeps the direction's lean at pan cubed and makes up the rest straight up, which
  // both ears hear alike: a sound spread over a quarter turn to the right is heard about twice as loud on
  // the right as on the left, not in the right ear alone.
  const float p = std::min(v.pan, 1.0f), lean = p * p * p;
  Vector3 d = v.direction.normalized() * lean + Vector3::up() * std::sqrt(std::max(0.0f, 1.0f - lean * lean));
  if (d.sqrMagnitude() < 1e-8f) d = Vector3::forward();
  return ToOpenAL(d.normalized());
}

// ALSA sound cards show as /dev/snd/pcmC<card>D<device>p (playback).
bool HasAlsaCard() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

// OpenAL Soft reads its configuration once, on first use. Without a sound card its ALSA backend makes
// libasound print a dozen "ALSA lib ..." errors (its own handler, which only linking ALSA could replace), and
// OpenAL adds its own: ALSA is left out of the backends it tries when there is no card, and OpenAL's log is
// quiet, so that the one line below says what became of the sound. ALSOFT_DRIVERS and ALSOFT_LOGLEVEL set
// by the user stay as they are.
void PrepareOpenAL() {
  static const bool prepared = [] {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (!std::getenv("ALSOFT_DRIVERS") && !HasAlsaCard()) ::setenv("ALSOFT_DRIVERS", "-alsa", 0);
    return true;
  }();
  (void)prepared;
}

}  // namespace

struct OpenALDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  bool floatFormat = false;
  std::vector<Slot> slots;
  std::vector<Buffer> buffers;
  std::vector<int16_t> scratch;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  int loopbackRate = 0;

  ~Impl() { Close(); }

  bool Open(const std::string& outputName, int voices) {
    PrepareOpenAL();
    device = alcOpenDevice(outputName.empty() ? nullptr : outputName.c_str());
    if (!device) {
      if (!outputName.empty())
        Log::Info("Audio: no sound output could be opened ('" + outputName + "'); sound is off");
      else if (!HasAlsaCard())
        Log::Info("Audio: no sound card or sound server found; sound is off");
      else
        Log::Info("Audio: no sound output could be opened; sound is off");
      return false;
    }
    context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
      Log::Info("Audio: the sound output could not be started; sound is off");
      Close();
      return false;
    }
    const ALCchar* outputLabel = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!outputLabel) outputLabel = alcGetString(device, ALC_DEVICE_SPECIFIER);
    name = outputLabel ? outputLabel : "OpenAL";
    SetUp(voices);
    Log::Info("Audio: playing through " + name + " with " + std::to_string(slots.size()) + " voices");
    return true;
  }

  // A device that mixes into memory on demand: stereo floats at `rate`, without HRTF, and with the limiter
  // a sound card's output has, so that a pile-up of crashes is squeezed rather than clipped.
  bool OpenLoopback(int rate, int voices, std::string* error) {
    auto fail = [&](const std::string& message) {
      if (error) *error = message;
      Close();
      return false;
    };
    PrepareOpenAL();
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported =
        reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return fail("OpenAL Soft has no loopback output");
    device = open(nullptr);
    if (!device) return fail("OpenAL Soft could not open a loopback output");
    if (supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
      return fail("OpenAL Soft cannot mix stereo at " + std::to_string(rate) + " Hz");
    const ALCint attributes[] = {ALC_FREQUENCY, rate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_HRTF_SOFT, ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MONO_SOURCES, std::max(voices, 1) + 4,
                                 ALC_STEREO_SOURCES, 4, 0};
    context = alcCreateContext(device, attributes);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) return fail("OpenAL Soft could not start a loopback mix");
    name = "loopback";
    loopbackRate = rate;
    SetUp(voices);
    if (static_cast<int>(slots.size()) < voices) return fail("OpenAL Soft gave fewer voices than asked for");
    return true;
  }

  // Distance and direction are worked out by the audio system; OpenAL only pans.
  void SetUp(int voices) {
    floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
    slots.reserve(static_cast<size_t>(std::max(voices, 0)));
    for (int i = 0; i < voices; ++i) {
      ALuint source = 0;
      alGenSources(1, &source);
      if (alGetError() != AL_NO_ERROR) break;
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      slots.push_back(EmptySlot(source));
    }
    buffers.reserve(64);
  }

  void Close() {
    if (context) {
      for (Slot& s : slots) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        alDeleteSources(1, &s.source);
      }
      for (Buffer& b : buffers) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    slots.clear();
    buffers.clear();
    context = nullptr;
    loopbackRate = 0;
    if (device) alcCloseDevice(device);
    device = nullptr;
  }

  // The buffer holding the clip's current samples, uploaded on first use.
  ALuint BufferFor(const AudioClip& clip) {
    for (const Buffer& b : buffers) {
      if (b.clipId == clip.id() && b.version == clip.version()) return b.buffer;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    std::span<const float> data = clip.data();
    const bool stereo = clip.channels() == 2;
    if (floatFormat) {
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, data.data(),
                   static_cast<ALsizei>(data.size_bytes()), clip.frequency());
    } else {
      scratch.resize(data.size());
      for (size_t i = 0; i < data.size(); ++i) {
        scratch[i] = static_cast<int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
      }
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, scratch.data(),
                   static_cast<ALsizei>(scratch.size() * sizeof(int16_t)), clip.frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      Log::Warning("Audio: could not load clip '" + clip.name() + "'");
      return 0;
    }
    buffers.push_back(Buffer{clip.id(), clip.version(), buffer, clip.weak_from_this()});
    return buffer;
  }

  // Buffers of clips that are gone or have changed since, once no voice uses them.
  void ReleaseUnusedBuffers() {
    for (size_t i = 0; i < buffers.size();) {
      Buffer& b = buffers[i];
      bool stale = true;
      if (std::shared_ptr<const AudioClip> clip = b.owner.lock()) stale = clip->version() != b.version;
      bool inUse = std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.buffer == b.buffer; });
      if (stale && !inUse) {
        alDeleteBuffers(1, &b.buffer);
        b = buffers.back();
        buffers.pop_back();
      } else {
        ++i;
      }
    }
  }

  void Start(Slot& slot, const AudioVoice& v) {
    ALuint buffer = BufferFor(*v.clip);
    // Rewinding (not stopping) leaves the source ready to play from the offset set below.
    alSourceRewind(slot.source);
    alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(buffer));
    slot.key = v.key;
    slot.serial = v.serial;
    slot.clipId = v.clip->id();
    slot.clipVersion = v.clip->version();
    slot.buffer = buffer;
    if (buffer == 0) return;
    alSourcei(slot.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    alSourcef(slot.source, AL_SEC_OFFSET, std::clamp(v.time, 0.0f, v.clip->length()));
  }

  void Update(Slot& slot, const AudioVoice& v, bool fresh) {
    slot.touched = true;
    if (slot.buffer == 0) return;
    slot.position = PlaceVoice(v);
    alSourcef(slot.source, AL_GAIN, std::max(0.0f, v.gain));
    alSourcef(slot.source, AL_PITCH, std::clamp(v.pitch, 0.01f, 8.0f));
    alSource3f(slot.source, AL_POSITION, slot.position.x, slot.position.y, slot.position.z);
    alSourcei(slot.source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
    const bool hold = v.paused || !(v.pitch > 0.0f);
    if (hold) {
      if (state == AL_PLAYING) alSourcePause(slot.source);
      return;
    }
    if (state == AL_INITIAL || state == AL_PAUSED) {
      alSourcePlay(slot.source);
    } else if (state == AL_PLAYING && !fresh) {
      ALfloat offset = 0.0f;
      alGetSourcef(slot.source, AL_SEC_OFFSET, &offset);
      float drift = std::fabs(offset - v.time);
      if (v.loop) drift = std::min(drift, std::fabs(v.clip->length() - drift));
      if (drift > kMaxDriftSeconds) alSourcef(slot.source, AL_SEC_OFFSET, v.time);
    }
  }

  void Submit(std::span<const AudioVoice> voices) {
    for (Slot& s : slots) s.touched = false;
    // Voices already sounding keep their slot; new ones take the free slots.
    for (const AudioVoice& v : voices) {
      if (!v.clip || v.clip->samples() == 0) continue;
      auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.key == v.key && s.key != 0; });
      if (it == slots.end()) continue;
      bool fresh = it->serial != v.serial || it->clipId != v.clip->id() || it->clipVersion != v.clip->version();
      if (fresh) Start(*it, v);
      Update(*it, v, fresh);
    }
    for (const AudioVoice& v : voices) {
      if (!v.clip || v.clip->samples() == 0) continue;
      if (std::any_of(slots.begin(), slots.end(), [&](const Slot& s) { return s.key == v.key && s.touched; })) continue;
      // Untouched slots hold sounds that are no longer wanted.
      auto it = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.touched; });
      if (it == slots.end()) break;
      Start(*it, v);
      Update(*it, v, true);
    }
    for (Slot& s : slots) {
      if (s.touched || s.key == 0) continue;
      alSourceStop(s.source);
      alSourcei(s.source, AL_BUFFER, 0);
      s = EmptySlot(s.source);
    }
    ReleaseUnusedBuffers();
  }
};

OpenALDevice::OpenALDevice(const std::string& outputName, int voices) : m_impl(std::make_unique<Impl>()) {
  m_impl->Open(outputName, voices);
}

OpenALDevice::OpenALDevice(LoopbackTag) : m_impl(std::make_unique<Impl>()) {}

std::unique_ptr<OpenALDevice> OpenALDevice::Loopback(int sampleRate, int voices, std::string* error) {
  if (sampleRate < 8000 || sampleRate > 192000) {
    if (error) *error = "the mix rate must lie in [8000, 192000] Hz";
    return nullptr;
  }
  std::unique_ptr<OpenALDevice> device(new OpenALDevice(LoopbackTag{}));
  if (!device->m_impl->OpenLoopback(sampleRate, voices, error)) return nullptr;
  return device;
}

bool OpenALDevice::isLoopback() const { return isOpen() && m_impl->loopbackRate > 0; }

int OpenALDevice::sampleRate() const { return isLoopback() ? m_impl->loopbackRate : 0; }

void OpenALDevice::Render(std::span<float> stereo) {
  const size_t frames = stereo.size() / 2;
  if (!isLoopback() || frames == 0) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    return;
  }
  m_impl->render(m_impl->device, stereo.data(), static_cast<ALCsizei>(frames));
  if (stereo.size() % 2) stereo.back() = 0.0f;
}

OpenALDevice::~OpenALDevice() = default;

bool OpenALDevice::isOpen() const { return m_impl->context != nullptr; }

std::string_view OpenALDevice::name() const { return isOpen() ? std::string_view(m_impl->name) : "none"; }

int OpenALDevice::maxVoices() const { return static_cast<int>(m_impl->slots.size()); }

void OpenALDevice::Submit(std::span<const AudioVoice> voices) {
  if (isOpen()) m_impl->Submit(voices);
}

OpenALDevice::VoiceState OpenALDevice::Voice(uint64_t key) const {
  VoiceState state;
  if (!isOpen() || key == 0) return state;
  for (const Slot& s : m_impl->slots) {
    if (s.key != key) continue;
    state.found = true;
    ALint al = AL_INITIAL;
    alGetSourcei(s.source, AL_SOURCE_STATE, &al);
    state.playing = al == AL_PLAYING;
    state.paused = al == AL_PAUSED || al == AL_INITIAL;
    alGetSourcef(s.source, AL_GAIN, &state.gain);
    alGetSourcef(s.source, AL_PITCH, &state.pitch);
    alGetSourcef(s.source, AL_SEC_OFFSET, &state.offset);
    state.position = s.position;
    break;
  }
  return state;
}

int OpenALDevice::activeVoiceCount() const {
  if (!isOpen()) return 0;
  return static_cast<int>(std::count_if(m_impl->slots.begin(), m_impl->slots.end(),
                                        [](const Slot& s) { return s.key != 0; }));
}

int OpenALDevice::bufferCount() const { return isOpen() ? static_cast<int>(m_impl->buffers.size()) : 0; }

}  // namespace ovalon
