#include "kit/platform/linux/mountinfo_volumes.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace veltoria {
namespace {

// A desktop's table: pseudo file systems, the system disk, two removable drives (one with a
// space and a tab in its name, with optional fields), a drive under a hidden folder, and lines
// that are cut short.
const std::string table =
    "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "23 28 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "31 28 259:1 / /boot/efi rw,relatime shared:30 - vfat /dev/nvme0n1p1 rw,fmask=0077\n"
    "45 28 0:40 / /run/user/1000 rw,nosuid,nodev,relatime shared:370 - tmpfs tmpfs rw,mode=700\n"
    "612 45 8:17 / /media/me/XIAO-SENSE rw,nosuid,nodev,relatime shared:400 - vfat /dev/sdb1 "
    "rw,uid=1000\n"
    "613 45 8:33 / /media/me/My\\040Drive\\011\\134x rw,relatime shared:401 master:2 - exfat "
    "/dev/sdc1 rw\n"
    "614 45 8:49 / /home/me/.cache/mnt rw,relatime - ext4 /dev/sdd1 rw\n"
    "615 45 8:50 / /media/me/cut rw,relatime shared:1 - vfat\n"
    "616 45 8:51 / /media/me/no-separator rw,relatime vfat /dev/sde1 rw\n"
    "garbage\n"
    "\n";

TEST(Mountinfo, ParsesEveryCompleteLineAndDecodesEscapes) {
    const auto entries = parseMountinfo(table);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0], (MountinfoEntry{"/", "/proc", "proc", "proc"}));
    EXPECT_EQ(entries[6], (MountinfoEntry{"/", "/media/me/My Drive\t\\x", "exfat", "/dev/sdc1"}));
    EXPECT_EQ(parseMountinfo("1 2 3:4 /sub /m\\04x\\0 rw - vfat /dev/x rw")[0],
              (MountinfoEntry{"/sub", "/m\\04x\\0", "vfat", "/dev/x"}));
}

// Empty fields used to be skipped, so the field after one took its place: a mount with an
// empty source read its options as the source.
TEST(Mountinfo, KeepsEmptyFieldsInTheirPlace) {
    struct Case {
        const char* line;
        MountinfoEntry entry;
    };
    const Case cases[] = {
        {"1 2 3:4 / /media/me/BOOT rw shared:1 - vfat  rw,uid=1000",
         {"/", "/media/me/BOOT", "vfat", ""}},
        {"1 2 3:4 / /media/me/BOOT rw -  /dev/sdb1 rw", {"/", "/media/me/BOOT", "", "/dev/sdb1"}},
        {"1 2 3:4  /media/me/BOOT rw - vfat /dev/sdb1 rw",
         {"", "/media/me/BOOT", "vfat", "/dev/sdb1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseMountinfo(c.line), std::vector{c.entry});
    }
    // A mount point that is no absolute path is no volume.
    EXPECT_TRUE(mountedVolumes("1 2 3:4 /  rw - vfat /dev/sdb1 rw").empty());
}

TEST(Mountinfo, ListsTheVolumesBackedByADeviceInTableOrder) {
    const std::vector<MountedVolume> expected = {
        {"/", "/"},
        {"/boot/efi", "efi"},
        {"/media/me/XIAO-SENSE", "XIAO-SENSE"},
        {"/media/me/My Drive\t\\x", "My Drive\t\\x"},
    };
    EXPECT_EQ(mountedVolumes(table), expected);
}

TEST(Mountinfo, ReadsTheTableFromItsFile) {
    test::TemporaryFolder folder;
    folder.write("mountinfo", table);
    EXPECT_EQ(MountinfoVolumes(folder / "mountinfo").volumes(), mountedVolumes(table));
    EXPECT_TRUE(MountinfoVolumes(folder / "missing").volumes().empty());
}

} // namespace
} // namespace veltoria
