import java.io.*;
import java.util.*;
import jp.gr.java_conf.dangan.util.lha.*;

// Test fixture writer over libjlha-java: MakeLha OUT METHOD LEVEL FILE... writes one archive whose
// members are the files, each packed with METHOD ("-lh5-", "-lzs-", ...) under a header of LEVEL.
public class MakeLha {
  public static void main(String[] a) throws Exception {
    LhaOutputStream out = new LhaOutputStream(new FileOutputStream(a[0]));
    for (int i = 3; i < a.length; i++) {
      File f = new File(a[i]);
      LhaHeader h = new LhaHeader(f.getName(), new Date(f.lastModified()));
      h.setCompressMethod(a[1]);
      h.setHeaderLevel(Integer.parseInt(a[2]));
      out.putNextEntry(h);
      FileInputStream in = new FileInputStream(f);
      byte[] b = new byte[65536];
      int n;
      while ((n = in.read(b)) > 0) out.write(b, 0, n);
      in.close();
      out.closeEntry();
    }
    out.close();
  }
}
