// Test seam of the profile writer: a hook called after half of the new file
// has been written (tests use it to die mid-write).
#pragma once

namespace quorvex::platform {

using ProfileWriteHook = void (*)();
void SetProfileWriteHookForTest(ProfileWriteHook hook);

}  // namespace quorvex::platform
