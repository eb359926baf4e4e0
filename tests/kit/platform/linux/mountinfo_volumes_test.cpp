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
    EXPECT_EQ(entries[0], (MountinfoEntry{"/", "/proc", "proc", "proc", {22, 0, 21}}));
    EXPECT_EQ(entries[6],
              (MountinfoEntry{"/", "/media/me/My Drive\t\\x", "exfat", "/dev/sdc1", {613, 8, 33}}));
    EXPECT_EQ(parseMountinfo("1 2 3:4 /sub /m\\04x\\0 rw - vfat /dev/x rw")[0],
              (MountinfoEntry{"/sub", "/m\\04x\\0", "vfat", "/dev/x", {1, 3, 4}}));
    // A mount id or device number that is no number makes the line another form.
    for (const char* line : {"x 2 3:4 / /m rw - vfat /dev/x rw", "1 2 3-4 / /m rw - vfat /dev/x rw",
                             "1 2 3: / /m rw - vfat /dev/x rw", "1 2 :4 / /m rw - vfat /dev/x rw",
                             "-1 2 3:4 / /m rw - vfat /dev/x rw"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(parseMountinfo(line).empty());
    }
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
         {"/", "/media/me/BOOT", "vfat", "", {1, 3, 4}}},
        {"1 2 3:4 / /media/me/BOOT rw -  /dev/sdb1 rw",
         {"/", "/media/me/BOOT", "", "/dev/sdb1", {1, 3, 4}}},
        {"1 2 3:4  /media/me/BOOT rw - vfat /dev/sdb1 rw",
         {"", "/media/me/BOOT", "vfat", "/dev/sdb1", {1, 3, 4}}},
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
        {"/", "/", MountIdentity{28, 259, 2}},
        {"/boot/efi", "efi", MountIdentity{31, 259, 1}},
        {"/media/me/XIAO-SENSE", "XIAO-SENSE", MountIdentity{612, 8, 17}},
        {"/media/me/My Drive\t\\x", "My Drive\t\\x", MountIdentity{613, 8, 33}},
    };
    EXPECT_EQ(mountedVolumes(table), expected);
}

TEST(Mountinfo, ReadsTheTableFromItsFile) {
    test::TemporaryFolder folder;
    folder.write("mountinfo", table);
    EXPECT_EQ(MountinfoVolumes(folder / "mountinfo").volumes(), mountedVolumes(table));
    EXPECT_TRUE(MountinfoVolumes(folder / "missing").volumes().empty());
}

/// A sysfs tree with the block devices "8:17" (the bootloader drive) and "259:2", linked to
/// their device folders as the kernel does.
struct DeviceTree {
    test::TemporaryFolder sysfs{"veltoria-sysfs"};

    DeviceTree() {
        plug("8:17", "devices/usb1/1-1/host0/block/sdb/sdb1");
        plug("259:2", "devices/pci0000:00/nvme/nvme0n1/nvme0n1p2");
    }
    void plug(const std::string& number, const std::string& device) const {
        std::filesystem::create_directories(sysfs / device);
        std::filesystem::create_directories(sysfs / "dev/block");
        std::filesystem::create_directory_symlink("../../" + device, sysfs / "dev/block" / number);
    }
    /// The board restarted: its device and the link to it go.
    void unplugDrive() const {
        std::filesystem::remove(sysfs / "dev/block/8:17");
        std::filesystem::remove_all(sysfs / "devices/usb1");
    }
};

// After a failed write the drive was judged by reading its INFO_UF2.TXT, which a mount that
// outlived the board still served from the cache, so a flash that worked read as a write error.
TEST(Mountinfo, AMountIsStillThereOnlyWhileListedAndItsDeviceExists) {
    const MountIdentity drive{612, 8, 17};
    const std::string driveLine = "612 45 8:17 / /media/me/XIAO-SENSE rw - vfat /dev/sdb1 rw\n";
    const std::string system = "28 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n";
    struct Case {
        const char* name;
        std::string table;
        bool deviceGone;
        bool expected;
    };
    const Case cases[] = {
        {"listed, device there", system + driveLine, false, true},
        {"unmounted", system, false, false},
        {"listed, device gone", system + driveLine, true, false},
        {"remounted at the same place: another id",
         system + "640 45 8:17 / /media/me/XIAO-SENSE rw - vfat /dev/sdb1 rw\n", false, false},
        {"remounted at the same place: another device",
         system + "612 45 8:33 / /media/me/XIAO-SENSE rw - vfat /dev/sdc1 rw\n", false, false},
        {"unreadable table", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceTree tree;
        if (c.deviceGone) {
            tree.unplugDrive();
        }
        EXPECT_EQ(stillMounted(c.table, drive, tree.sysfs.path()), c.expected);
    }

    // A file system on no block device has no entry in the tree: the table alone decides.
    DeviceTree tree;
    const std::string fuse = "700 45 0:63 / /media/me/REMOTE rw - fuse.sshfs /dev/fuse rw\n";
    EXPECT_TRUE(stillMounted(fuse, {700, 0, 63}, tree.sysfs.path()));
    EXPECT_FALSE(stillMounted(system, {700, 0, 63}, tree.sysfs.path()));
}

TEST(Mountinfo, ReadsTheTableAndTheDevicesFromTheirFolders) {
    test::TemporaryFolder folder;
    DeviceTree tree;
    folder.write("mountinfo", table);
    const MountinfoVolumes volumes(folder / "mountinfo", tree.sysfs.path());
    const MountedVolume drive = volumes.volumes()[2];
    ASSERT_EQ(drive.path, "/media/me/XIAO-SENSE");
    EXPECT_TRUE(volumes.stillMounted(*drive.mount));
    tree.unplugDrive();
    EXPECT_FALSE(volumes.stillMounted(*drive.mount));
    EXPECT_FALSE(
        MountinfoVolumes(folder / "missing", tree.sysfs.path()).stillMounted({28, 259, 2}));
}

} // namespace
} // namespace veltoria
