/*
 * Turns a request into a finished ADTS file by way of temporary files. The checked signal is
 * written out as raw floats, encoded by the child process, read back, compared with the request
 * and stamped in memory. The output path is not touched until all of that has succeeded. The
 * scratch folder lives as long as the function call, so every return after its creation also
 * cleans up.
 */
#include "SampleEncoder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "AacEncoderProcess.h"
#include "EncoderInput.h"
#include "FrameStamping.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// The encoder reads little-endian floats, which is how this machine stores them.
bool WriteRawFloats(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    // A failed open or write leaves the stream in a failed state that this result reports. The
    // explicit flush matters because the destructor would swallow an error on the last buffered
    // bytes.
    return static_cast<bool>(out.flush());
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    // Only a failed open counts as failure; an empty file gives true and no bytes.
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

bool EncodeSampleFile(const SampleEncodeRequest& request, const std::string& outputPath,
                      std::string& error) {
    if (!authoring::CheckRequest(request, error)) {
        return false;
    }
    const authoring::EncoderInput input = authoring::BuildEncoderInput(request);

    authoring::ScratchFolder scratch;
    if (!scratch.Made()) {
        error = "cannot make a temporary folder";
        return false;
    }
    // Filled by position, so the order must follow the fields of AacEncoderJob.
    authoring::AacEncoderJob job{scratch.File("input.f32"),   scratch.File("output.aac"),
                                 scratch.File("encoder.log"), request.channels,
                                 request.sampleRate,          request.bitrate};
    if (!WriteRawFloats(job.rawPath, input.samples)) {
        error = "cannot write the encoder's input";
        return false;
    }
    if (!authoring::RunAacEncoder(job, error)) {
        return false;
    }
    std::vector<unsigned char> adts;
    if (!ReadBytes(job.adtsPath, adts)) {
        error = "cannot read the encoder's output";
        return false;
    }
    // The format check runs first, so a wrong rate or channel count is reported as such and not as
    // an unexpected frame count.
    if (!authoring::CheckStreamFormat(adts, request.channels, request.sampleRate, error) ||
        !authoring::StampFrameSampleCounts(adts, input.contentSamples, input.trailingSamples,
                                           error)) {
        return false;
    }
    if (!WriteBytes(outputPath, adts)) {
        error = "cannot write " + outputPath;
        std::error_code ignored;
        // Removes a partly written file. The error_code overload does not throw if that fails, so
        // the caller still gets the write error.
        fs::remove(outputPath, ignored);
        return false;
    }
    return true;
}
