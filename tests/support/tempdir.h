// A temporary folder removed with its files at the end of a test.
#pragma once

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class TempDir {
public:
    // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty and the destructor
    // removes nothing.
    TempDir()
    {
        char name[] = "/tmp/fetchtestXXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempDir() { Remove(path_); }
    const std::string& Path() const { return path_; }

    // Names of the entries, sorted.
    std::vector<std::string> Names() const { return List(path_); }
    // Removes the files, keeping the folder.
    void Empty() const
    {
        // unlink does not remove folders, so any subfolders stay.
        for (const std::string& n : List(path_))
            unlink((path_ + "/" + n).c_str());
    }

    // Skips . and ..; a folder that cannot be opened gives an empty list.
    static std::vector<std::string> List(const std::string& dir)
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void Remove(const std::string& dir)
    {
        if (dir.empty())
            return;
        for (const std::string& n : List(dir)) {
            const std::string p = dir + "/" + n;
            struct stat st {};
            // lstat does not follow links, so a link to a folder is unlinked rather than emptied.
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                Remove(p);
            else
                unlink(p.c_str());
        }
        // The folder itself goes last, once its entries are gone.
        rmdir(dir.c_str());
    }
    std::string path_;
};
