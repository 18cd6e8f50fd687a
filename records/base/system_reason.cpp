/*
 * Turns an errno value into the reason shown in messages: a fixed Japanese phrase for the listed
 * errors, otherwise errorText's words followed by the number.
 */
#include "records/base/system_reason.h"

#include "core/error_text.h"

#include <cerrno>

namespace stampora::records {
namespace {

const char* japaneseReason(int error)
{
    switch (error) {
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの割り当て量を超えました";
    case EFBIG: return "ファイルが大きすぎます";
    case ENOENT: return "ファイルまたはフォルダがありません";
    case ENOTDIR: return "フォルダではありません";
    case EISDIR: return "フォルダです";
    // EACCES and EPERM give one phrase, as do EMFILE and ENFILE, EBUSY and ETXTBSY, and ENODEV and
    // ENXIO.
    case EACCES:
    case EPERM: return "権限がありません";
    case EROFS: return "読み取り専用の場所です";
    case EIO: return "入出力エラーです";
    case ELOOP: return "リンクが多すぎるか、たどれないリンクです";
    case ENAMETOOLONG: return "名前が長すぎます";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENOMEM: return "メモリが足りません";
    case EBUSY:
    case ETXTBSY: return "使用中です";
    case EEXIST: return "すでにあります";
    case EXDEV: return "別のファイルシステムへは移せません";
    case EAGAIN: return "一時的に使えません";
    case ENOLCK: return "ロックを使えません";
    case ESTALE: return "ネットワーク上のファイルが古くなりました";
    case ENODEV:
    case ENXIO: return "装置がありません";
    case EINVAL: return "引数が正しくありません";
    default: return nullptr;
    }
}

} // namespace

std::string systemReason(int error)
{
    if (const char* reason = japaneseReason(error))
        return reason;
    // Any unlisted value, 0 included, falls through to here: errorText's words, then the errno
    // value itself.
    return errorText(error) + "、エラー番号 " + std::to_string(error);
}

} // namespace stampora::records
