/*
 * Turns the result that stopped a walk into one message without a trailing newline. The status
 * picks the form: a failed read carries the system's reason, while bad or missing text carries its
 * place in the file.
 */
#include "cli/diagnostic.hpp"

#include "platform/system_error.hpp"

namespace walk {
namespace {

const char* expectation_text(Expected expected) {
    switch (expected) {
        case Expected::distance_digits:
            return "expected a whole number for the distance";
        case Expected::comma:
            return "expected ',' after the distance";
        case Expected::turn_digits:
            return "expected a whole number for the turn";
        case Expected::nothing:
            // Shares the general wording below with any value outside the enumerators, so the
            // result is never null.
            break;
    }
    return "unexpected text";
}

}  // namespace

std::string describe_system_error(std::string_view file_name, int error_number, std::uint32_t windows_error) {
    std::string text(file_name);
    text += ": ";
    text += system_error_text(error_number, windows_error);
    return text;
}

std::string describe_stop(std::string_view file_name, const StepResult& stop) {
    std::string text(file_name);
    switch (stop.status) {
        case StepStatus::read_error:
            // Builds its own prefix from file_name, so `text` is dropped here; a failed read
            // reports no line or column.
            return describe_system_error(file_name, stop.error_number, stop.windows_error);
        case StepStatus::end_of_data:
            text += ':' + std::to_string(stop.where.line) + ": no terminating 0,0 record";
            return text;
        case StepStatus::byte_order_mark:
            text += ':' + std::to_string(stop.where.line) + ':' + std::to_string(stop.where.column) +
                    ": the file starts with a UTF-8 byte-order mark";
            return text;
        case StepStatus::malformed:
            text += ':' + std::to_string(stop.where.line) + ':' + std::to_string(stop.where.column) +
                    ": " + expectation_text(stop.expected);
            return text;
        case StepStatus::record:
            // A record is not a stop, but it still gets a string.
            break;
    }
    return text + ": no error";
}

}  // namespace walk
