#pragma once

namespace Edit {

class EditLock;

// Takes the edit lock exclusively only when no render pass holds it; false (and nothing held) otherwise. The
// user-interface thread asks this before an edit that it would rather put off than wait for a render pass.
bool tryLockExclusive(EditLock& lock);

}  // namespace Edit
