// Tracker modules (mod, s3m, xm, it and the rest libopenmpt knows) rendered by
// libopenmpt at the mixer's rate. A module plays on from its restart position
// when its order list ends, as trackers play it.
#include <libopenmpt/libopenmpt.h>

#include "sound/decode/Songs.h"

namespace sound {
namespace {

const int Rate = 44100;

class ModuleSource : public Source {
public:
    explicit ModuleSource(openmpt_module* module) : module_(module) {}
    ~ModuleSource() override { openmpt_module_destroy(module_); }
    int Rate() const override { return sound::Rate; }
    size_t Read(float* out, size_t frames) override {
        size_t done = 0;
        while (done < frames) {
            size_t n = openmpt_module_read_interleaved_float_stereo(module_, sound::Rate,
                                                                    frames - done, out + done * 2);
            if (n == 0) break;
            done += n;
        }
        return done;
    }

private:
    openmpt_module* module_;
};

}  // namespace

bool LooksLikeModule(const std::vector<uint8_t>& data) {
    int result = openmpt_probe_file_header(
        OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data.data(), data.size(), data.size(),
        openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, nullptr, nullptr);
    return result == OPENMPT_PROBE_FILE_HEADER_RESULT_SUCCESS;
}

std::unique_ptr<Source> OpenModuleSong(const std::vector<uint8_t>& data, OpenError* error) {
    int code = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data.data(), data.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &code, nullptr, nullptr);
    if (!module) {
        if (error)
            *error = code == OPENMPT_ERROR_OUT_OF_MEMORY ? OpenError::Memory : OpenError::Format;
        return nullptr;
    }
    openmpt_module_set_repeat_count(module, -1);
    if (error) *error = OpenError::None;
    return std::unique_ptr<Source>(new ModuleSource(module));
}

}  // namespace sound
